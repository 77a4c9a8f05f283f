// Host answers the module cannot go on with: a failed call reports what failed, where and its
// HRESULT; a success without an object is an E_POINTER failure, never a dereferenced null. The
// checks are called directly and then met through the module's DDDataModel.
#include "linked_module_fixture.h"

#include <functional>
#include <string>

#include "module/vocabulary/host_objects.h"
#include "platform/boundary.h"
#include "platform/unknown_object.h"

namespace module_test {
namespace {

using namespace refhost;

// A ComponentModel whose Registry answers what the test sets: an HRESULT and an object or none.
class scripted_component_model final : public platform::unknown_object<IComponentModel> {
public:
    // Code and object are set independently, so a test can also combine a failure with an object.
    HRESULT registry_hr = S_OK;
    com_ptr<IDDItemRegistry> registry;

    STDMETHOD(Registry)(IDDItemRegistry** result) override {
        // The object is written whatever the code says, even for a failing registry_hr, and an
        // empty registry gives null. The caller has to judge by both.
        registry.copy_to(result);
        return registry_hr;
    }
    STDMETHOD(Diagnostics)(IDDDiagnostics** result) override {
        *result = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(MethodServices)(IUnknown*, BSTR, IDDMethodServices** result) override {
        *result = nullptr;
        return E_NOTIMPL;
    }
};

// A DDMenu that takes its reference but has no DDItem view to give.
class menu_without_view final : public platform::unknown_object<IDDMenu> {
public:
    STDMETHOD(Items)(IDDMenuItemList** result) override {
        *result = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(SetItems)(IDDMenuItemList*) override { return E_NOTIMPL; }
    STDMETHOD(SetLabel)(BSTR) override { return E_NOTIMPL; }
    // Succeeds so that registration can get as far as Item. The other two setters fail with
    // E_NOTIMPL, so a checked call to one of them before Item would end in that code and not in
    // the expected E_POINTER.
    STDMETHOD(SetRef)(IDDItemRef**) override { return S_OK; }
    STDMETHOD(Item)(IDDItem** result) override {
        *result = nullptr;
        return S_OK;
    }
};

// Stands in for the host's DDMenu class while it lives: CreateInstance answers S_OK with what
// `make` gives (null included).
class menu_class_override {
public:
    // Puts a factory for CLSID_DDMenu in the place of the host's. It runs make once per
    // CreateInstance, so each request gets an answer of its own.
    explicit menu_class_override(std::function<com_ptr<IUnknown>()> make)
        : factory_(platform::make_object<factory>(std::move(make))), in_place_(CLSID_DDMenu, factory_.get()) {}
    menu_class_override(const menu_class_override&) = delete;
    menu_class_override& operator=(const menu_class_override&) = delete;

private:
    class factory final : public platform::unknown_object<IClassFactory> {
    public:
        explicit factory(std::function<com_ptr<IUnknown>()> make) : make_(std::move(make)) {}
        STDMETHOD(CreateInstance)(IUnknown*, REFIID riid, void** object) override {
            *object = nullptr;
            com_ptr<IUnknown> made = make_();
            // QueryInterface gives the caller its own reference before made drops the first one.
            // Without an object, S_OK goes out with the null written above.
            return made ? made->QueryInterface(riid, object) : S_OK;
        }
        STDMETHOD(LockServer)(BOOL) override { return S_OK; }

    private:
        std::function<com_ptr<IUnknown>()> make_;
    };

    // Declared before in_place_ because members are initialised in this order: in_place_ needs the
    // finished factory, and on destruction it goes first, while the factory still exists.
    com_ptr<IClassFactory> factory_;
    refhost::host_class_override in_place_;
};

// ---- the checks themselves

// The message of the failure that `body` throws (and its code).
template <class Body>
std::pair<HRESULT, std::string> failure_of(Body&& body) {
    // Only hresult_error is caught. A body that throws nothing yields S_OK and an empty message,
    // so S_OK stands for no failure; other exceptions go on to gtest.
    try {
        body();
    } catch (const platform::hresult_error& failure) {
        return {failure.code(), failure.what()};
    }
    return {S_OK, ""};
}

TEST(host_answers, a_failed_call_names_the_operation_the_call_site_and_the_hresult) {
    // The check has to stay on the very next line, since the message must contain that line's
    // number.
    const int line = __LINE__ + 1;
    auto [code, message] = failure_of([] { platform::check(E_ACCESSDENIED, "DDVariable.SetLabel"); });
    EXPECT_EQ(code, E_ACCESSDENIED);
    EXPECT_NE(message.find("DDVariable.SetLabel failed (0x80070005) at host_answers_test.cpp:" + std::to_string(line)),
              std::string::npos)
        << message;
    // The lambda sits in TestBody, the function that gtest makes of a TEST.
    EXPECT_NE(message.find("TestBody"), std::string::npos) << message << ": the calling function";

    // Without an operation name the call site alone says which call it was.
    std::tie(code, message) = failure_of([] { platform::check(E_FAIL); });
    EXPECT_EQ(code, E_FAIL);
    EXPECT_NE(message.find("host call failed (0x80004005) at host_answers_test.cpp:"), std::string::npos) << message;

    // S_FALSE is 1 and only negative codes are failures, so nothing is thrown and failure_of
    // returns S_OK.
    EXPECT_EQ(failure_of([] { platform::check(S_FALSE); }).first, S_OK) << "success codes other than S_OK pass";
}

TEST(host_answers, get_hands_back_the_object_or_fails_for_a_missing_one) {
    auto model = platform::make_object<scripted_component_model>();
    session host;
    model->registry = com_ptr<IDDItemRegistry>(&host.registry());
    EXPECT_EQ(qrv::registry_of(model.get()).get(), &host.registry());

    struct answer_case {
        const char* answer;
        HRESULT hr;
        bool with_object;
        HRESULT expected;
        const char* message;
    };
    // A failing HRESULT counts before the object does: E_FAIL with an object is still E_FAIL. Only
    // a success without an object turns into E_POINTER, so the host's own code is never replaced
    // when it gave a failing one.
    const answer_case cases[] = {
        {"success without an object", S_OK, false, E_POINTER, "ComponentModel.Registry answered no object (0x80004003) at"},
        {"failure with an object", E_FAIL, true, E_FAIL, "ComponentModel.Registry failed (0x80004005) at"},
        {"failure without an object", E_ACCESSDENIED, false, E_ACCESSDENIED, "ComponentModel.Registry failed (0x80070005) at"},
    };
    for (const auto& c : cases) {
        model->registry_hr = c.hr;
        model->registry = c.with_object ? com_ptr<IDDItemRegistry>(&host.registry()) : nullptr;
        auto [code, message] = failure_of([&] { qrv::get(model.get(), &IComponentModel::Registry, "ComponentModel.Registry"); });
        EXPECT_EQ(code, c.expected) << c.answer;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.answer << ": " << message;
        // The location must be that of the caller of get; a line inside the helper would be the
        // same for every host call.
        EXPECT_NE(message.find("host_answers_test.cpp:"), std::string::npos) << c.answer << ": " << message;
    }
}

// ---- through the module's DDDataModel

class host_answers_through_the_data_model : public linked_module_test {
protected:
    // Runs an Init operation with the given ComponentModel and the session's lists.
    HRESULT init(HRESULT (IDDDataModel::*operation)(IComponentModel*, IDDItemRefList*, IDDItemRefList*),
                 IComponentModel* component_model) {
        return (model.get()->*operation)(component_model, &host.command_list(), &host.relation_list());
    }
    // Checks both ways in which a failure gets out of the module, the returned code and the error
    // info. With "ComponentModel.Registry" as operation the description must contain
    // "ComponentModel.Registry answered no object (0x80004003) at ".
    static void expect_no_object_failure(HRESULT hr, const std::string& operation, const char* what) {
        EXPECT_EQ(hr, E_POINTER) << what;
        error_text info = take_error_info();
        EXPECT_TRUE(info.present) << what;
        EXPECT_EQ(info.source, "XDLKVS_H9ed40201.DDDataModel") << what;
        EXPECT_NE(info.description.find(operation + " answered no object (0x80004003) at "), std::string::npos)
            << what << ": " << info.description;
    }
};

TEST_F(host_answers_through_the_data_model, a_component_model_without_registry_fails_every_registration) {
    // Left at its defaults, so Registry answers S_OK with a null object.
    auto component_model = platform::make_object<scripted_component_model>();
    using init_operation = HRESULT (IDDDataModel::*)(IComponentModel*, IDDItemRefList*, IDDItemRefList*);
    const std::pair<const char*, init_operation> operations[] = {
        {"InitVariables", &IDDDataModel::InitVariables}, {"InitCommands", &IDDDataModel::InitCommands},
        {"InitMenus", &IDDDataModel::InitMenus},         {"InitMethods", &IDDDataModel::InitMethods},
        {"InitRelations", &IDDDataModel::InitRelations}, {"InitArrays", &IDDDataModel::InitArrays},
        {"InitCollections", &IDDDataModel::InitCollections},
    };
    for (const auto& [name, operation] : operations) {
        auto calls = calls_of(traced([&] { expect_no_object_failure(init(operation, component_model.get()), "ComponentModel.Registry", name); }));
        ASSERT_FALSE(calls.empty()) << name;
        // Registry is answered by the test's own class, which records nothing, so the last
        // recorded call is the Item made just before it.
        EXPECT_TRUE(calls.back().ends_with(".Item")) << name << ": the first item stops where it would ask for the registry";
    }
    EXPECT_TRUE(host.registry().entries().empty());
}

TEST_F(host_answers_through_the_data_model, a_class_or_item_view_answered_without_object_stops_registration) {
    struct null_case {
        const char* answer;
        std::function<com_ptr<IUnknown>()> make_menu;
        const char* operation;
    };
    const null_case cases[] = {
        {"CoCreateInstance of DDMenu answers no object", [] { return com_ptr<IUnknown>(); }, "CoCreateInstance"},
        {"DDMenu.Item answers no view", [] { return platform::make_object<menu_without_view>().query<IUnknown>(); }, "Item"},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so each case has its own answer and the host's class is
        // back before the final registration.
        menu_class_override menus(c.make_menu);
        expect_no_object_failure(init(&IDDDataModel::InitMenus, &host.component_model()), c.operation, c.answer);
        EXPECT_TRUE(host.registry().entries().empty()) << c.answer;
    }
    // The host's own class again: registration works as before.
    EXPECT_EQ(init(&IDDDataModel::InitMenus, &host.component_model()), S_OK);
    // The registry was still empty after both failures, so all 23 entries come from this one run,
    // and a failed attempt leaves nothing behind that would block it.
    EXPECT_EQ(host.registry().entries().size(), 23u);
}

}  // namespace
}  // namespace module_test
