// Dispatch of compute requests: the item procedure of the named item fills the host's object.
// A name that no table of the kind holds (compared exactly, UTF-16 code unit by code unit) is no
// error: nothing is called and the object stays as it is. The same holds for a known name whose
// procedure is still null.
#pragma once

#include "host/host_model.h"
#include "module/frame/item_procedure.h"

namespace qrv {

void compute_variable_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDVariable* obj);
void compute_command_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDHartCommand* obj);
void compute_menu_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDMenu* obj);
void compute_method_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDMethod* obj);
void compute_unit_relation(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDUnitRelation* obj);
void compute_refresh_relation(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDRefreshRelation* obj);
void compute_array_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDArray* obj);
void compute_collection_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name,
                                   IDDItemCollection* obj);

// The validity procedure runs (where there is one), then the object's Validity is the answer:
// for an unknown name, the validity the object already had. The object must not be null.
VARIANT_BOOL compute_variable_validity(IKernel* kernel, IComponentModel* component_model, olestring_view name,
                                       IDDVariable* obj);
VARIANT_BOOL compute_method_validity(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDMethod* obj);

// Runs the body of the method named call.name; nothing for a name that is no method. Method
// bodies use it to run abort methods, nested.
void run_method_body(const method_call& call);

}  // namespace qrv
