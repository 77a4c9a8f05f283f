// The attributes of the ten methods that have any: their label (where they have one, the empty
// text included), the method class reset, then class flag 8.
#include "module/methods/method_attributes.h"

#include "module/methods/method_flags.h"
#include "module/vocabulary/host_objects.h"

namespace qrv {

void fill_method(const call_context&, IDDMethod* obj, const method_definition& definition) {
    if (definition.label) check(obj->SetLabel(definition.label->bstr()), "DDMethod.SetLabel");
    platform::com_ptr<IDDMethodClassFlags> flags = get(obj, &IDDMethod::ClassFlags, "DDMethod.ClassFlags");
    clear_method_class_flags(flags.get());
    LONG index = host::code_of(host::method_class::unidentified_8);
    check(flags->Set(&index, VARIANT_TRUE), "DDMethodClassFlags.Set");
}

}  // namespace qrv
