// Clearing class and handling flags, one host call per flag.
#include "module/variables/flag_resets.h"

#include "host/contract_codes.h"
#include "platform/hresult_error.h"

namespace qrv {

using platform::check;

// Flags are addressed by index, so host::variable_class_flag_count alone decides how many are
// cleared.
void clear_class_flags(IDDVariableClassFlags* flags) {
    for (LONG index = 0; index < host::variable_class_flag_count; ++index)
        check(flags->Set(index, VARIANT_FALSE), "DDVariableClassFlags.Set");
}

// One SetHandling call changes a single flag, so both calls are needed to leave the variable with
// neither right.
void clear_handling_flags(IDDVariable* variable) {
    check(variable->SetHandling(host::code_of(host::handling::write), VARIANT_FALSE), "DDVariable.SetHandling");
    check(variable->SetHandling(host::code_of(host::handling::read), VARIANT_FALSE), "DDVariable.SetHandling");
}

}  // namespace qrv
