// Helpers of the refhost tests: a scriptable stand-in for the module's IDDDataModel, and
// shorthands for texts, variants and error info.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/bstr.h"
#include "platform/unknown_object.h"
#include "platform/utf.h"
#include "platform/variant.h"
#include "refhost/session.h"

namespace refhost_test {

using platform::com_ptr;

// Supplies the module side of the session tests: a data model that records each request by name
// and then lets a function set by the test decide the outcome. The session calls it through
// IDDDataModel; the init, compute and validity methods pass on to a shared on_... method, which
// notes the call first, so failing calls are recorded too. Tests set the functions before making
// requests and read `calls` afterwards. The text helpers convert between the UTF-8 of the tests
// and the BSTRs of the interfaces.
inline platform::bstr text(const char* utf8) { return platform::bstr(platform::from_utf8(utf8)); }

// Source and description of the thread's error info (taken, so the slot is empty afterwards).
struct error_text {
    std::string source;
    std::string description;
};
// GetErrorInfo hands the object over and clears the thread's slot, so a second call without a new
// error returns two empty strings.
inline error_text take_error_info() {
    error_text result;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return result;
    platform::bstr source, description;
    info->GetSource(source.put());
    info->GetDescription(description.put());
    // The caller owns the object it got. Both strings have been copied out by now, so it can be
    // released before they are converted.
    info->Release();
    return {platform::to_utf8(source.view()), platform::to_utf8(description.view())};
}

// An IDDDataModel whose operations do what the test gives them: `init` sees the name of each
// Init* call, `compute` each compute call (name of the operation, item name, the object),
// `validity` each validity call (its answer goes back as given), `execute` each method body.
class fake_data_model final : public platform::dual_object<IDDDataModel> {
public:
    // A function left empty has a default that differs by group: init and compute succeed, while
    // validity and execute answer E_NOTIMPL, since there is no sensible answer to make up.
    std::function<HRESULT(const char* op, IComponentModel*, IDDItemRefList*, IDDItemRefList*)> init;
    std::function<HRESULT(const char* op, IKernel*, const std::string& name, IUnknown* object)> compute;
    std::function<HRESULT(const char* op, IKernel*, const std::string& name, IUnknown* object, VARIANT_BOOL* answer)> validity;
    std::function<HRESULT(IKernel*, const std::string& name, IUnknown* object, VARIANT_BOOL in_abort)> execute;
    // "op name" of every compute, validity and body call, "op" of every init call
    std::vector<std::string> calls;

    // A new object already holds one reference, which attach takes over without adding another.
    // The private constructor makes this the only way to create one, so it is always reference
    // counted.
    static com_ptr<fake_data_model> make() { return com_ptr<fake_data_model>::attach(new fake_data_model()); }

// #Op turns the method's name into the text that is recorded, so the names tests compare with
// cannot drift from the methods.
#define FAKE_INIT(Op) \
    STDMETHOD(Op)(IComponentModel * model, IDDItemRefList * commands, IDDItemRefList * relations) override { return on_init(#Op, model, commands, relations); }
    FAKE_INIT(InitVariables)
    FAKE_INIT(InitCommands)
    FAKE_INIT(InitMenus)
    FAKE_INIT(InitEditDisplays)
    FAKE_INIT(InitMethods)
    FAKE_INIT(InitRelations)
    FAKE_INIT(InitArrays)
    FAKE_INIT(InitCollections)
#undef FAKE_INIT

#define FAKE_COMPUTE(Op, Interface)                                                                              \
    STDMETHOD(Op)(IKernel * kernel, IComponentModel*, BSTR * name, Interface * *object, Interface * *result) override { \
        HRESULT hr = on_compute(#Op, kernel, name, *object);                                                      \
        if (SUCCEEDED(hr)) {                                                                                      \
            *result = *object;                                                                                    \
            (*result)->AddRef();                                                                                  \
        }                                                                                                         \
        return hr;                                                                                                \
    }
    FAKE_COMPUTE(ComputeVarAttrs, IDDVariable)
    FAKE_COMPUTE(ComputeVarType, IDDVariable)
    FAKE_COMPUTE(ComputeCmdAttrs, IDDHartCommand)
    FAKE_COMPUTE(ComputeMenuAttrs, IDDMenu)
    FAKE_COMPUTE(ComputeEditDisplayAttrs, IUnknown)
    FAKE_COMPUTE(ComputeMethodAttrs, IDDMethod)
    FAKE_COMPUTE(ComputeRefreshSpecifier, IDDRefreshRelation)
    FAKE_COMPUTE(ComputeUnitSpecifier, IDDUnitRelation)
    FAKE_COMPUTE(ComputeWriteAsOneSpecifier, IUnknown)
    FAKE_COMPUTE(ComputeArrayAttrs, IDDArray)
    FAKE_COMPUTE(ComputeCollectionAttrs, IDDItemCollection)
#undef FAKE_COMPUTE

    STDMETHOD(ComputeVarValidity)(IKernel* kernel, IComponentModel*, BSTR* name, IDDVariable** object, VARIANT_BOOL* answer) override {
        // The typed object is passed on as IUnknown, so that one function can serve both validity
        // operations; the operation name tells them apart.
        return on_validity("ComputeVarValidity", kernel, name, *object, answer);
    }
    STDMETHOD(ComputeMethodValidity)(IKernel* kernel, IComponentModel*, BSTR* name, IDDMethod** object, VARIANT_BOOL* answer) override {
        return on_validity("ComputeMethodValidity", kernel, name, *object, answer);
    }
    STDMETHOD(ExecuteMethodBody)(IKernel* kernel, IComponentModel*, BSTR* name, IUnknown** object, VARIANT_BOOL* in_abort) override {
        // The name arrives as a BSTR by reference and is turned into UTF-8, so that tests can
        // compare it with plain literals.
        std::string item = platform::to_utf8(platform::bstr_view(*name));
        calls.push_back("ExecuteMethodBody " + item);
        return execute ? execute(kernel, item, *object, *in_abort) : E_NOTIMPL;
    }
    STDMETHOD(GetCompilerAttrs)(IKeyedCollection**) override { return E_NOTIMPL; }

private:
    fake_data_model() noexcept : dual_object({LIBID_XDLHartTypes, XDLHartTypes_version_major, XDLHartTypes_version_minor, 0}) {}
    HRESULT on_init(const char* op, IComponentModel* model, IDDItemRefList* commands, IDDItemRefList* relations) {
        calls.push_back(op);
        // Returning S_OK without a function lets initialise run through all its calls in tests
        // that only look at their order.
        return init ? init(op, model, commands, relations) : S_OK;
    }
    HRESULT on_compute(const char* op, IKernel* kernel, BSTR* name, IUnknown* object) {
        std::string item = platform::to_utf8(platform::bstr_view(*name));
        calls.push_back(std::string(op) + " " + item);
        // On success the calling method returns the same object it was given, with a reference
        // added for the caller. On failure the result is left untouched.
        return compute ? compute(op, kernel, item, object) : S_OK;
    }
    HRESULT on_validity(const char* op, IKernel* kernel, BSTR* name, IUnknown* object, VARIANT_BOOL* answer) {
        std::string item = platform::to_utf8(platform::bstr_view(*name));
        calls.push_back(std::string(op) + " " + item);
        // The answer goes back exactly as the test wrote it, even a value that is no VARIANT_BOOL,
        // which is how the session's own check is reached.
        return validity ? validity(op, kernel, item, object, answer) : E_NOTIMPL;
    }
};

}  // namespace refhost_test
