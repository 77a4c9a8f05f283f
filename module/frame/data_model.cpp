// DDDataModel forwards every call: initialisation to the registration procedures, compute
// requests to the dispatch of the item kind. It keeps nothing between calls.
#include "module/frame/data_model.h"

#include "host/host_model.h"
#include "module/frame/com_object.h"
#include "module/frame/dispatch.h"
#include "module/frame/identity.h"
#include "module/frame/item_registration.h"
#include "platform/boundary.h"
#include "platform/bstr.h"
#include "platform/keyed_collection.h"

namespace qrv {
namespace {

using platform::require_pointer;

template <class Item>
using compute_procedure = void (*)(IKernel*, IComponentModel*, olestring_view, Item*);
template <class Item>
using validity_procedure = VARIANT_BOOL (*)(IKernel*, IComponentModel*, olestring_view, Item*);

// Runs the dispatch on the host's object and hands that same object back as the result, with a
// new reference. The object is held for the call, whatever the procedure's host calls do.
template <class Item>
void compute(compute_procedure<Item> dispatch, IKernel* kernel, IComponentModel* component_model, BSTR* name, Item** obj,
             Item** result) {
    require_pointer(name);
    require_pointer(obj);
    require_pointer(result);
    platform::com_ptr<Item> object(*obj);
    dispatch(kernel, component_model, platform::bstr_view(*name), object.get());
    object.copy_to(result);
}

template <class Item>
void compute_validity(validity_procedure<Item> dispatch, IKernel* kernel, IComponentModel* component_model, BSTR* name,
                      Item** obj, VARIANT_BOOL* result) {
    require_pointer(name);
    require_pointer(obj);
    require_pointer(result);
    platform::com_ptr<Item> object(*obj);
    VARIANT_BOOL validity = dispatch(kernel, component_model, platform::bstr_view(*name), object.get());
    *result = validity;
}

// Edit displays and write-as-one relations: the module has none, so the object comes back as it is.
void hand_back(BSTR* name, IUnknown** obj, IUnknown** result) {
    require_pointer(name);
    require_pointer(obj);
    require_pointer(result);
    platform::com_ptr<IUnknown>(*obj).copy_to(result);
}

class data_model final : public com_object<IDDDataModel, _DDDataModel, ISupportErrorInfo> {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == platform::iid_of<IUnknown>() || riid == platform::iid_of<IDDDataModel>())
            return hand_out(static_cast<IDDDataModel*>(this), object);
        if (riid == platform::iid_of<_DDDataModel>()) return hand_out(static_cast<_DDDataModel*>(this), object);
        if (riid == platform::iid_of<ISupportErrorInfo>()) return hand_out(static_cast<ISupportErrorInfo*>(this), object);
        return no_interface(object);
    }

    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) override {
        return riid == platform::iid_of<IDDDataModel>() ? S_OK : S_FALSE;
    }

    // ---- Initialisation

    STDMETHOD(InitVariables)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { RegisterVariables(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitCommands)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { RegisterCommands(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitMenus)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { RegisterMenus(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitEditDisplays)(IComponentModel* ComponentModel, IDDItemRefList* CommandList,
                                IDDItemRefList* RelationList) override {
        return call([&] { RegisterEditDisplays(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitMethods)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { RegisterMethods(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitRelations)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { RegisterRelations(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitArrays)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) override {
        return call([&] { RegisterArrays(ComponentModel, CommandList, RelationList); });
    }
    STDMETHOD(InitCollections)(IComponentModel* ComponentModel, IDDItemRefList* CommandList,
                               IDDItemRefList* RelationList) override {
        return call([&] { RegisterCollections(ComponentModel, CommandList, RelationList); });
    }

    // ---- Compute requests

    STDMETHOD(ComputeVarAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj,
                               IDDVariable** result) override {
        return call([&] { compute(compute_variable_attributes, Kernel, ComponentModel, Name, Obj, result); });
    }
    // The module has no separate type computation: the full attributes.
    STDMETHOD(ComputeVarType)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj,
                              IDDVariable** result) override {
        return ComputeVarAttrs(Kernel, ComponentModel, Name, Obj, result);
    }
    STDMETHOD(ComputeVarValidity)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj,
                                  VARIANT_BOOL* result) override {
        return call([&] { compute_validity(compute_variable_validity, Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeCmdAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDHartCommand** Obj,
                               IDDHartCommand** result) override {
        return call([&] { compute(compute_command_attributes, Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeMenuAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDMenu** Obj,
                                IDDMenu** result) override {
        return call([&] { compute(compute_menu_attributes, Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeEditDisplayAttrs)(IKernel*, IComponentModel*, BSTR* Name, IUnknown** Obj, IUnknown** result) override {
        return call([&] { hand_back(Name, Obj, result); });
    }
    STDMETHOD(ComputeMethodAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDMethod** Obj,
                                  IDDMethod** result) override {
        return call([&] { compute(compute_method_attributes, Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeMethodValidity)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDMethod** Obj,
                                     VARIANT_BOOL* result) override {
        return call([&] { compute_validity(compute_method_validity, Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeRefreshSpecifier)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDRefreshRelation** Obj,
                                       IDDRefreshRelation** result) override {
        return call([&] { compute(compute_refresh_relation, Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeUnitSpecifier)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDUnitRelation** Obj,
                                    IDDUnitRelation** result) override {
        return call([&] { compute(compute_unit_relation, Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeWriteAsOneSpecifier)(IKernel*, IComponentModel*, BSTR* Name, IUnknown** Obj, IUnknown** result) override {
        return call([&] { hand_back(Name, Obj, result); });
    }
    STDMETHOD(ComputeArrayAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDArray** Obj,
                                 IDDArray** result) override {
        return call([&] { compute(compute_array_attributes, Kernel, ComponentModel, Name, Obj, result); });
    }
    STDMETHOD(ComputeCollectionAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDItemCollection** Obj,
                                      IDDItemCollection** result) override {
        return call([&] { compute(compute_collection_attributes, Kernel, ComponentModel, Name, Obj, result); });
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
};

}  // namespace

platform::com_ptr<IUnknown> make_data_model() {
    return platform::com_ptr<IUnknown>::attach(static_cast<IDDDataModel*>(new data_model));
}

}  // namespace qrv
