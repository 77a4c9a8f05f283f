// DDDataModel forwards every call: initialisation to the registration procedures, compute
// requests to the dispatch of the item kind. It keeps nothing between calls.
#include "module/frame/data_model.h"

#include "host/host_model.h"
#include "module/commands/command_table.h"
#include "module/frame/dispatch.h"
#include "module/frame/identity.h"
#include "module/frame/item_registration.h"
#include "module/frame/library_lifetime.h"
#include "module/methods/method_table.h"
#include "module/presentation/presentation_tables.h"
#include "module/relations/relation_tables.h"
#include "module/variables/variable_table.h"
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

// Edit displays and write-as-one relations: the module has none, so the object comes back as it is.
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

    // ---- Initialisation

    STDMETHOD(InitVariables)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { register_variables(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitCommands)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { register_commands(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitMenus)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { register_menus(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitEditDisplays)(IComponentModel* ComponentModel, IDDItemRefList* CommandList,
                                IDDItemRefList* RelationList) override {
        return call([&] { register_edit_displays(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitMethods)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { register_methods(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitRelations)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { register_relations(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitArrays)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { register_arrays(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitCollections)(IComponentModel* ComponentModel, IDDItemRefList* CommandList,
                               IDDItemRefList* RelationList) override {
        return call([&] { register_collections(ComponentModel, CommandList, RelationList); });
    }

    // ---- Compute requests

    STDMETHOD(ComputeVarAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj,
                               IDDVariable** result) override {
        return call([&] { forward_attributes<variable_kind>(Kernel, ComponentModel, Name, Obj, result); });
    }
    // The module has no separate type computation: the full attributes.
    STDMETHOD(ComputeVarType)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj,
                              IDDVariable** result) override {
        return ComputeVarAttrs(Kernel, ComponentModel, Name, Obj, result);
    }
    STDMETHOD(ComputeVarValidity)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj,
                                  VARIANT_BOOL* result) override {
        return call([&] { forward_validity<variable_kind>(Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeCmdAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDHartCommand** Obj,
                               IDDHartCommand** result) override {
        return call([&] { forward_attributes<command_kind>(Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeMenuAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDMenu** Obj,
                                IDDMenu** result) override {
        return call([&] { forward_attributes<menu_kind>(Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeEditDisplayAttrs)(IKernel*, IComponentModel*, BSTR* Name, IUnknown** Obj, IUnknown** result) override {
        return call([&] { hand_back(Name, Obj, result); });
    }
    STDMETHOD(ComputeMethodAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDMethod** Obj,
                                  IDDMethod** result) override {
        return call([&] { forward_attributes<method_kind>(Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeMethodValidity)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDMethod** Obj,
                                     VARIANT_BOOL* result) override {
        return call([&] { forward_validity<method_kind>(Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeRefreshSpecifier)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDRefreshRelation** Obj,
                                       IDDRefreshRelation** result) override {
        return call([&] { forward_attributes<refresh_relation_kind>(Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeUnitSpecifier)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDUnitRelation** Obj,
                                    IDDUnitRelation** result) override {
        return call([&] { forward_attributes<unit_relation_kind>(Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeWriteAsOneSpecifier)(IKernel*, IComponentModel*, BSTR* Name, IUnknown** Obj, IUnknown** result) override {
        return call([&] { hand_back(Name, Obj, result); });
    }
    STDMETHOD(ComputeArrayAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDArray** Obj,
                                 IDDArray** result) override {
        return call([&] { forward_attributes<array_kind>(Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeCollectionAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDItemCollection** Obj,
                                      IDDItemCollection** result) override {
        return call([&] { forward_attributes<collection_kind>(Kernel, ComponentModel, Name, Obj, result); });
    }

    // The body reads InAbort and never writes it.
    STDMETHOD(ExecuteMethodBody)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IUnknown** Obj,
                                 VARIANT_BOOL* InAbort) override {
        return call([&] {
            require_pointer(Name);
            require_pointer(Obj);
            require_pointer(InAbort);
            platform::com_ptr<IUnknown> object(*Obj);
            run_method_body(method_call{Kernel, ComponentModel, *Name, object.get(), *InAbort != VARIANT_FALSE});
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
