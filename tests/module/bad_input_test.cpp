// Bad input at every entry point of the library: a null pointer for any pointer argument of any
// export or interface method is refused with E_POINTER and error info, never dereferenced; names
// that are empty, null, very long, hold embedded NULs or unpaired surrogates match no item and
// leave the object as it was, without a host call.
#include "module_fixture.h"
#include "module_classes.h"
#include "tests/class_factory_requests.h"

#include <functional>
#include <memory>
#include <set>

#include "platform/library.h"

namespace module_test {
namespace {

using namespace refhost;
using host::item_kind;

class bad_input : public loaded_module_test {
protected:
    // Runs before each test, as the test framework builds a new fixture every time: the host gets
    // the model and initialises it before any item is created or computed.
    bad_input() {
        host.set_data_model(model);
        host.initialise();
    }
    // A fresh item object of the kind, asked for its interface.
    template <class Item>
    com_ptr<Item> item(const char* name, item_kind kind) {
        return host.create_item(name, kind).query<Item>();
    }
};

// One way of calling an entry point with a null where a pointer belongs.
struct null_case {
    // Also the key by which the unread set below picks out cases, so the wording here and there
    // must agree letter for letter.
    std::string title;
    // Builds its own arguments on each call, so no case sees what another one left in them.
    std::function<HRESULT()> call;
    // IUnknown's and IDispatch's own members answer as the OS's objects do: E_POINTER, and no
    // error info (it belongs to the methods of interfaces that support it).
    bool error_info = true;
};

// The compute operations of a kind with each of their pointer arguments null in turn (a known
// item name, so that a procedure would run).
template <class Item, class Result>
void add_compute_cases(std::vector<null_case>& cases, const char* operation, IDDDataModel* model, session& host, const char* name,
                       item_kind kind, HRESULT (IDDDataModel::*call)(IKernel*, IComponentModel*, BSTR*, Item**, Result*)) {
    // Each flag stands for one pointer argument, and false makes it null. The returned closure
    // copies everything but host, which it holds by reference, so the cases must be called while
    // the fixture is alive.
    auto run = [=, &host](bool kernel, bool component_model, bool name_pointer, bool obj_pointer, bool obj, bool result) {
        return [=, &host] {
            platform::bstr text_name = text(name);
            com_ptr<Item> object = host.create_item(name, kind).query<Item>();
            // Two different nulls: without obj the argument is a valid pointer to a null item,
            // without obj_pointer the argument itself is null.
            Item* in = obj ? object.get() : nullptr;
            Result out{};
            HRESULT hr = (model->*call)(kernel ? &host.kernel() : nullptr, component_model ? &host.component_model() : nullptr,
                                        name_pointer ? text_name.address() : nullptr, obj_pointer ? &in : nullptr, result ? &out : nullptr);
            // When the result is an interface pointer, the call hands over a reference that has to
            // be released here. Results that are plain values, such as a VARIANT_BOOL, need
            // nothing, and the constexpr test keeps Release from being compiled for them.
            if constexpr (std::is_pointer_v<Result>)
                if (SUCCEEDED(hr) && out) out->Release();
            return hr;
        };
    };
    // Gives titles such as "ComputeMethodValidity(Method_Preset) with a null Kernel", the form the
    // unread set uses.
    const std::string prefix = std::string(operation) + "(" + name + ") with a null ";
    cases.push_back({prefix + "Kernel", run(false, true, true, true, true, true)});
    cases.push_back({prefix + "ComponentModel", run(true, false, true, true, true, true)});
    cases.push_back({prefix + "Name pointer", run(true, true, false, true, true, true)});
    cases.push_back({prefix + "Obj pointer", run(true, true, true, false, true, true)});
    // ExecuteMethodBody gets no case for a null item behind a valid pointer, so it adds five cases
    // where the other operations add six.
    if (std::string(operation) != "ExecuteMethodBody") cases.push_back({prefix + "Obj", run(true, true, true, true, false, true)});
    cases.push_back({prefix + "result pointer", run(true, true, true, true, true, false)});
}

TEST_F(bad_input, a_null_pointer_argument_anywhere_is_refused_with_e_pointer_and_error_info) {
    std::vector<null_case> cases;
    // A borrowed pointer for the closures to copy; the fixture's model keeps the object alive
    // until the cases have run.
    IDDDataModel* m = model.get();
    // The item and result types are deduced from the member function pointer, so another operation
    // of the same shape needs only one more line with an item name and kind.
    add_compute_cases(cases, "ComputeVarAttrs", m, host, "measured_unit", item_kind::variable, &IDDDataModel::ComputeVarAttrs);
    add_compute_cases(cases, "ComputeVarType", m, host, "measured_unit", item_kind::variable, &IDDDataModel::ComputeVarType);
    add_compute_cases(cases, "ComputeVarValidity", m, host, "unit", item_kind::variable, &IDDDataModel::ComputeVarValidity);
    add_compute_cases(cases, "ComputeCmdAttrs", m, host, "read_pv", item_kind::command, &IDDDataModel::ComputeCmdAttrs);
    add_compute_cases(cases, "ComputeMenuAttrs", m, host, "root_menu", item_kind::menu, &IDDDataModel::ComputeMenuAttrs);
    add_compute_cases(cases, "ComputeMethodAttrs", m, host, "Method_Preset", item_kind::method, &IDDDataModel::ComputeMethodAttrs);
    add_compute_cases(cases, "ComputeMethodValidity", m, host, "Method_Preset", item_kind::method, &IDDDataModel::ComputeMethodValidity);
    add_compute_cases(cases, "ComputeRefreshSpecifier", m, host, "sensor_change", item_kind::refresh_relation,
                      &IDDDataModel::ComputeRefreshSpecifier);
    add_compute_cases(cases, "ComputeUnitSpecifier", m, host, "measured_unit_relation", item_kind::unit_relation,
                      &IDDDataModel::ComputeUnitSpecifier);
    add_compute_cases(cases, "ComputeArrayAttrs", m, host, "variable_array_val", item_kind::array, &IDDDataModel::ComputeArrayAttrs);
    add_compute_cases(cases, "ComputeCollectionAttrs", m, host, "DTMData", item_kind::collection, &IDDDataModel::ComputeCollectionAttrs);
    add_compute_cases(cases, "ExecuteMethodBody", m, host, "Method_ResetIndicators", item_kind::method, &IDDDataModel::ExecuteMethodBody);

    using init_call = HRESULT (STDMETHODCALLTYPE IDDDataModel::*)(IComponentModel*, IDDItemRefList*, IDDItemRefList*);
    const std::pair<const char*, init_call> inits[] = {
        {"InitVariables", &IDDDataModel::InitVariables}, {"InitCommands", &IDDDataModel::InitCommands},
        {"InitMenus", &IDDDataModel::InitMenus},         {"InitEditDisplays", &IDDDataModel::InitEditDisplays},
        {"InitMethods", &IDDDataModel::InitMethods},     {"InitRelations", &IDDDataModel::InitRelations},
        {"InitArrays", &IDDDataModel::InitArrays},       {"InitCollections", &IDDDataModel::InitCollections},
    };
    // Eight operations with three pointers each give 24 cases. Titles count arguments from 1: the
    // component model is 1, the command list 2 and the relation list 3.
    for (const auto& [operation, call] : inits)
        for (int null_argument = 0; null_argument < 3; ++null_argument)
            cases.push_back({std::string(operation) + " with null argument " + std::to_string(null_argument + 1), [=, this] {
                                 return (model.get()->*call)(null_argument == 0 ? nullptr : &host.component_model(),
                                                             null_argument == 1 ? nullptr : &host.command_list(),
                                                             null_argument == 2 ? nullptr : &host.relation_list());
                             }});
    cases.push_back({"GetCompilerAttrs", [=] { return m->GetCompilerAttrs(nullptr); }});

    com_ptr<IKernelInformation> info;
    {
        com_ptr<IClassFactory> factory = module.class_factory(CLSID_KernelInformation);
        ASSERT_EQ(factory->CreateInstance(nullptr, platform::iid_of<IKernelInformation>(), info.put_void()), S_OK);
    }
    using text_member = HRESULT (STDMETHODCALLTYPE IKernelInformation::*)(BSTR*);
    const std::pair<const char*, text_member> texts[] = {
        {"ServerName", &IKernelInformation::ServerName},           {"ServerPath", &IKernelInformation::ServerPath},
        {"GetLocalVersion", &IKernelInformation::GetLocalVersion}, {"DeviceName", &IKernelInformation::DeviceName},
        {"DeviceDescription", &IKernelInformation::DeviceDescription}, {"ManufacturerName", &IKernelInformation::ManufacturerName},
        {"ExternalHelpFile", &IKernelInformation::ExternalHelpFile},
    };
    // The closures below copy this bare pointer and hold no reference, so info must stay in scope
    // until the loop that calls them is done.
    IKernelInformation* k = info.get();
    // The title is the bare member name. Each of these members takes a single BSTR pointer, so one
    // case covers it.
    for (const auto& [member, call] : texts) cases.push_back({member, [=] { return (k->*call)(nullptr); }});
    cases.push_back({"ManufacturerIcon", [=] { return k->ManufacturerIcon(nullptr); }});
    cases.push_back({"DeviceIcon", [=] { return k->DeviceIcon(nullptr); }});
    cases.push_back({"StdMenuEntry", [=] { return k->StdMenuEntry(1, nullptr); }});
    cases.push_back({"ExtMenuEntry", [=] { return k->ExtMenuEntry(0, nullptr); }});
    // The first argument is an index and cannot be null, so the three pointers are arguments 2 to
    // 4: null_argument 0 is titled "null argument 2".
    for (int null_argument = 0; null_argument < 3; ++null_argument)
        cases.push_back({"GetExtMenuDescription with null argument " + std::to_string(null_argument + 2), [=] {
                             // Real outputs for the two pointers that are not null in this case,
                             // so that only one null is passed at a time.
                             LONG application = 0;
                             platform::bstr name, description;
                             return k->GetExtMenuDescription(0, null_argument == 0 ? nullptr : &application, null_argument == 1 ? nullptr : name.put(),
                                                             null_argument == 2 ? nullptr : description.put());
                         }});

    // The objects' own COM members and the library's exports.
    for (const auto& c : module_classes) {
        // The closures that use the factory copy this com_ptr and so hold a reference of their own
        // after the loop moves on to the next class.
        com_ptr<IClassFactory> factory = module.class_factory(c.clsid);
        cases.push_back({std::string(c.name) + " factory CreateInstance", [=] { return factory->CreateInstance(nullptr, c.host_interface, nullptr); }});
        // The false marks a member of IUnknown or IDispatch: the E_POINTER is still checked, the
        // error info is not.
        cases.push_back({std::string(c.name) + " factory QueryInterface", [=] { return factory->QueryInterface(platform::iid_of<IUnknown>(), nullptr); },
                         false});
        // The object is created inside the call, and only the second step gets the null. An
        // IUnknown pointer can hold whichever interface host_interface names, since every COM
        // interface begins with the members of IUnknown.
        cases.push_back({std::string(c.name) + " QueryInterface", [=, this] {
                             com_ptr<IUnknown> object;
                             module.class_factory(c.clsid)->CreateInstance(nullptr, c.host_interface, object.put_void());
                             return object->QueryInterface(c.host_interface, nullptr);
                         },
                         false});
        cases.push_back({std::string(c.name) + " GetTypeInfoCount", [=, this] {
                             com_ptr<IDispatch> object;
                             module.class_factory(c.clsid)->CreateInstance(nullptr, platform::iid_of<IDispatch>(), object.put_void());
                             return object->GetTypeInfoCount(nullptr);
                         },
                         false});
        cases.push_back({std::string(c.name) + " GetTypeInfo", [=, this] {
                             com_ptr<IDispatch> object;
                             module.class_factory(c.clsid)->CreateInstance(nullptr, platform::iid_of<IDispatch>(), object.put_void());
                             return object->GetTypeInfo(0, 0, nullptr);
                         },
                         false});
    }
    // The closure below copies only the bare function pointer, so the library has to stay loaded
    // until the last case has run; this local lasts to the end of the test.
    auto library = std::make_shared<platform::library>(platform::library::load(QRV_MODULE_FILE));
    auto get_class_object = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(library->symbol("DllGetClassObject"));
    ASSERT_NE(get_class_object, nullptr);
    cases.push_back({"DllGetClassObject", [=] { return get_class_object(CLSID_DDDataModel, platform::iid_of<IClassFactory>(), nullptr); }});

    // Arguments an operation does not read may be null: a method's validity has no procedure that
    // would need Kernel or ComponentModel, each Init reads only the lists it fills (and
    // InitEditDisplays nothing), and GetExtMenuDescription writes none of its outputs.
    std::set<std::string> unread{"ComputeMethodValidity(Method_Preset) with a null Kernel",
                                 "ComputeMethodValidity(Method_Preset) with a null ComponentModel",
                                 "InitEditDisplays with null argument 1"};
    // Six operations read neither list, which makes 12 titles. InitEditDisplays is also listed
    // above for argument 1, so it accepts a null in all three places.
    for (const char* init : {"InitVariables", "InitMenus", "InitMethods", "InitArrays", "InitCollections", "InitEditDisplays"})
        for (const char* argument : {" with null argument 2", " with null argument 3"}) unread.insert(std::string(init) + argument);
    // The two that read one list each: InitCommands needs the command list, argument 2, and
    // InitRelations the relation list, argument 3. A null for the list they do read must still be
    // refused.
    unread.insert("InitCommands with null argument 3");
    unread.insert("InitRelations with null argument 2");
    for (int argument = 2; argument <= 4; ++argument) unread.insert("GetExtMenuDescription with null argument " + std::to_string(argument));

    for (const null_case& c : cases) {
        // Drops error info left by the case before; otherwise the check below could pass on a
        // stale one.
        take_error_info();
        // Unread arguments are not just left out of the test: the call must succeed with the null,
        // so a new check that refuses it would fail here.
        if (unread.count(c.title)) {
            EXPECT_EQ(c.call(), S_OK) << c.title;
            continue;
        }
        EXPECT_EQ(c.call(), E_POINTER) << c.title;
        if (c.error_info) {
            EXPECT_TRUE(take_error_info().present) << c.title << ": error info";
        }
    }
}

// A refused request for a class object or an object leaves a null in the caller's pointer and
// error info.
TEST_F(bad_input, a_refused_class_request_leaves_a_null_out_parameter_and_error_info) {
    struct refusal {
        std::string title;
        // Takes the out pointer as a parameter, so that the loop below owns the variable and can
        // look at it after the refusal.
        std::function<HRESULT(void**)> call;
        HRESULT expected;
    };
    std::vector<refusal> refusals;
    // A real object to serve as the outer one. The closures copy the com_ptr, which keeps it alive
    // for as long as they exist.
    com_ptr<IUnknown> outer = module.create_kernel_information().query<IUnknown>();
    for (const auto& c : module_classes) {
        com_ptr<IClassFactory> factory = module.class_factory(c.clsid);
        // The interface asked for is one the class does support, so the outer object is the reason
        // for the refusal.
        refusals.push_back({std::string(c.name) + " CreateInstance with an outer object",
                            [=](void** out) { return factory->CreateInstance(outer.get(), c.host_interface, out); }, CLASS_E_NOAGGREGATION});
        // No outer object this time: the class itself can be created, but its objects do not offer
        // IDDMenu, hence E_NOINTERFACE.
        refusals.push_back({std::string(c.name) + " CreateInstance of an unsupported interface",
                            [=](void** out) { return factory->CreateInstance(nullptr, platform::iid_of<IDDMenu>(), out); }, E_NOINTERFACE});
    }
    auto library = std::make_shared<platform::library>(platform::library::load(QRV_MODULE_FILE));
    auto get_class_object = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(library->symbol("DllGetClassObject"));
    ASSERT_NE(get_class_object, nullptr);
    // The factory interface is a valid request here and the class is the unknown part. The next
    // case turns this round: the class is known, but IDDDataModel belongs to its objects and not
    // to its factory, so the answer changes to E_NOINTERFACE.
    refusals.push_back({"DllGetClassObject of a class the library lacks",
                        [=](void** out) { return get_class_object(CLSID_DDMenu, platform::iid_of<IClassFactory>(), out); },
                        CLASS_E_CLASSNOTAVAILABLE});
    refusals.push_back({"DllGetClassObject of an interface a factory lacks",
                        [=](void** out) { return get_class_object(CLSID_DDDataModel, platform::iid_of<IDDDataModel>(), out); }, E_NOINTERFACE});

    for (const refusal& r : refusals) {
        take_error_info();
        // Starts from a marker instead of null, so a null found after the call must have been
        // written by it.
        void* object = factory_test::untouched;
        EXPECT_EQ(r.call(&object), r.expected) << r.title;
        EXPECT_EQ(object, nullptr) << r.title;
        EXPECT_TRUE(take_error_info().present) << r.title;
    }
}

// Names that match nothing: the object handed comes back unchanged and the host is not called.
TEST_F(bad_input, odd_names_match_no_item) {
    // Copies unit by unit without any conversion of encoding, so an unpaired surrogate reaches the
    // library as it stands.
    auto name_of = [](std::u16string_view units) { return olestring(units.begin(), units.end()); };
    // The lengths are given because a view made from the bare literal would stop at the first null
    // character. "measured_unit" has 13 units, so 15 takes in the null and the x after it, and 14
    // just the null.
    const std::pair<const char*, olestring> names[] = {
        {"a null character inside", name_of(std::u16string_view(u"measured_unit\0x", 15))},
        {"a trailing null character", name_of(std::u16string_view(u"measured_unit\0", 14))},
        {"an unpaired high surrogate", name_of(u"measured_unit\xD800")},
        {"an unpaired low surrogate", name_of(u"\xDC00measured_unit")},
        {"100000 characters", olestring(100000, OLECHAR('m'))},
    };
    for (const auto& [title, raw] : names) {
        SCOPED_TRACE(title);
        for (const char* known : {"measured_unit", "root_menu", "Method_Preset"}) {
            olestring name_text = raw;
            // The same oddity around each kind's known name.
            const olestring known_text = platform::from_utf8(known);
            const olestring base = platform::from_utf8("measured_unit");
            // Puts the known name in place of a leading "measured_unit": for root_menu the first
            // entry becomes "root_menu", a null and an x, 11 units in all. The name that begins
            // with a surrogate and the one of 100000 characters do not start that way and stay the
            // same for all three known names.
            if (name_text.size() >= base.size() && name_text.compare(0, base.size(), base) == 0) name_text.replace(0, base.size(), known_text);
            platform::bstr name(name_text);
            // SysStringLen reads the stored length and does not stop at a null character. Had the
            // string been cut there, the name would be a known one and the test would check the
            // wrong thing.
            ASSERT_EQ(SysStringLen(name.get()), name_text.size());
            // All three objects carry the same known name, whatever kind it really belongs to, so
            // each operation below meets the odd name together with an object of its own kind.
            com_ptr<IDDVariable> variable = item<IDDVariable>(known, item_kind::variable);
            com_ptr<IDDMenu> menu = item<IDDMenu>(known, item_kind::menu);
            com_ptr<IUnknown> method = host.create_item(known, item_kind::method);
            // Records the host calls made while the closure runs. The objects are created before
            // it, so that their creation is not in the trace.
            auto entries = traced([&] {
                IDDVariable* v = variable.get();
                IDDVariable* v_out = nullptr;
                // A name that matches nothing is no error: the call answers S_OK and hands back
                // the item it was given.
                EXPECT_EQ(model->ComputeVarAttrs(&host.kernel(), &host.component_model(), name.address(), &v, &v_out), S_OK);
                EXPECT_EQ(v_out, variable.get());
                // The returned pointer carries its own reference, even though it is the same
                // object as the one passed in.
                if (v_out) v_out->Release();
                IDDMenu* m = menu.get();
                IDDMenu* m_out = nullptr;
                EXPECT_EQ(model->ComputeMenuAttrs(&host.kernel(), &host.component_model(), name.address(), &m, &m_out), S_OK);
                if (m_out) m_out->Release();
                IUnknown* raw_method = method.get();
                VARIANT_BOOL in_abort = VARIANT_FALSE;
                // S_OK here does not mean that a body ran; the empty trace below shows that the
                // host was not called.
                EXPECT_EQ(model->ExecuteMethodBody(&host.kernel(), &host.component_model(), name.address(), &raw_method, &in_abort), S_OK);
            });
            EXPECT_TRUE(entries.empty()) << known << ": " << entries.size() << " host calls";
            // Goes from the interface to the host's own object behind it, to see that the label
            // was not written, not even with the value it already had.
            EXPECT_FALSE(object_of<DDVariable>(variable.get())->label.touched()) << known;
            EXPECT_FALSE(object_of<DDMenu>(menu.get())->label.touched()) << known;
        }
    }
}

}  // namespace
}  // namespace module_test
