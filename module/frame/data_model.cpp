// DDDataModel forwards every call: initialisation to the registration procedures, compute
// requests to the dispatch of the item kind. It keeps nothing between calls.
#include "module/frame/data_model.h"

#include "host/item_kinds.h"
#include "module/frame/dispatch.h"
#include "module/frame/identity.h"
#include "module/frame/item_registration.h"
#include "module/frame/item_tables.h"
#include "module/frame/library_lifetime.h"
#include "platform/automation.h"
#include "platform/boundary.h"
#include "platform/bstr.h"
#include "platform/keyed_collection.h"
#include "platform/unknown_object.h"

namespace qrv {
namespace {

using platform::require_pointer;

// Runs the kind's attribute dispatch on the host's object and hands that same object back as the
// result, with a new reference. The object is held for the call, whatever the procedure's host
// calls do.
template <item_kind_description Kind>
void forward_attributes(IKernel* kernel, IComponentModel* component_model, BSTR* name, typename Kind::item** obj,
                        typename Kind::item** result) {
    require_pointer(name);
    require_pointer(obj);
    require_pointer(result);
    platform::com_ptr<typename Kind::item> object(*obj);
    compute_attributes<Kind>(call_context{kernel, component_model}, platform::bstr_view(*name), object.get());
    object.copy_to(result);
}

template <item_kind_description Kind>
void forward_validity(IKernel* kernel, IComponentModel* component_model, BSTR* name, typename Kind::item** obj,
                      VARIANT_BOOL* result) {
    require_pointer(name);
    require_pointer(obj);
    require_pointer(result);
    platform::com_ptr<typename Kind::item> object(*obj);
    *result = compute_validity<Kind>(call_context{kernel, component_model}, platform::bstr_view(*name), object.get());
}

// The object comes back as it is.
void hand_back(BSTR* name, IUnknown** obj, IUnknown** result) {
    require_pointer(name);
    require_pointer(obj);
    require_pointer(result);
    platform::com_ptr<IUnknown>(*obj).copy_to(result);
}

class data_model final : public platform::dual_object<IDDDataModel, _DDDataModel, ISupportErrorInfo> {
public:
    data_model() noexcept : dual_object(identity::host_type_library) {}

    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) override {
        return riid == platform::iid_of<IDDDataModel>() ? S_OK : S_FALSE;
    }

    // ---- Initialisation: InitVariables, InitCommands, ... each registers the kinds it names.

#define QRV_INIT_CALL(init_operation, ...)                                                                 \
    STDMETHOD(init_operation)(IComponentModel * ComponentModel, IDDItemRefList * CommandList,         \
                              IDDItemRefList * RelationList) override {                               \
        return call([&] { register_items<&IDDDataModel::init_operation>(ComponentModel, CommandList, RelationList); }); \
    }
    HOST_INIT_CALLS(QRV_INIT_CALL)
#undef QRV_INIT_CALL

    // ---- Compute requests: ComputeVarAttrs, ComputeCmdAttrs, ... each through its kind's dispatch.

#define QRV_COMPUTE_ATTRIBUTES(kind_name, item_interface, class_name, init_operation, compute_operation, ...)         \
    STDMETHOD(compute_operation)(IKernel * Kernel, IComponentModel * ComponentModel, BSTR * Name, item_interface * *Obj, \
                                 item_interface * *result) override {                                               \
        return call([&] {                                                                                            \
            forward_attributes<kind_description<host::item_kind::kind_name>>(Kernel, ComponentModel, Name, Obj, result); \
        });                                                                                                          \
    }
    HOST_ITEM_KINDS(QRV_COMPUTE_ATTRIBUTES)
#undef QRV_COMPUTE_ATTRIBUTES

#define QRV_COMPUTE_VALIDITY(kind_name, validity_operation, ...)                                                 \
    STDMETHOD(validity_operation)(IKernel * Kernel, IComponentModel * ComponentModel, BSTR * Name,           \
                                  host::kind_traits<host::item_kind::kind_name>::item * *Obj,              \
                                  VARIANT_BOOL * result) override {                                          \
        return call([&] {                                                                                    \
            forward_validity<kind_description<host::item_kind::kind_name>>(Kernel, ComponentModel, Name, Obj, result); \
        });                                                                                                  \
    }
    HOST_VALIDITY_KINDS(QRV_COMPUTE_VALIDITY)
#undef QRV_COMPUTE_VALIDITY

    // The module has no separate type computation: the full attributes.
    STDMETHOD(ComputeVarType)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj,
                              IDDVariable** result) override {
        return ComputeVarAttrs(Kernel, ComponentModel, Name, Obj, result);
    }
    // Edit displays and write-as-one relations: the module has none, so the object comes back as it is.
    STDMETHOD(ComputeEditDisplayAttrs)(IKernel*, IComponentModel*, BSTR* Name, IUnknown** Obj, IUnknown** result) override {
        return call([&] { hand_back(Name, Obj, result); });
    }
    STDMETHOD(ComputeWriteAsOneSpecifier)(IKernel*, IComponentModel*, BSTR* Name, IUnknown** Obj, IUnknown** result) override {
        return call([&] { hand_back(Name, Obj, result); });
    }

    // The body reads InAbort and never writes it.
    STDMETHOD(ExecuteMethodBody)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IUnknown** Obj,
                                 VARIANT_BOOL* InAbort) override {
        return call([&] {
            require_pointer(Name);
            require_pointer(Obj);
            require_pointer(InAbort);
            platform::com_ptr<IUnknown> object(*Obj);
            run_method_body(method_call{{Kernel, ComponentModel}, *Name, object.get(), *InAbort != VARIANT_FALSE, &run_method_body});
        });
    }

    // The module defines no compiler attributes: a new, empty collection on every call.
    STDMETHOD(GetCompilerAttrs)(IKeyedCollection** result) override {
        return call([&] {
            require_pointer(result);
            *result = platform::create_keyed_collection().detach();
        });
    }

private:
    template <class Body>
    static HRESULT call(Body&& body) noexcept {
        return platform::com_boundary(identity::data_model_source, body);
    }

    live_object alive_;
};

}  // namespace

platform::com_ptr<IUnknown> make_data_model() {
    return platform::make_object<data_model>().query<IUnknown>();
}

}  // namespace qrv
