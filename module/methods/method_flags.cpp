// Clearing the method class flags, one host call per flag.
#include "module/methods/method_flags.h"

#include "host/contract_codes.h"
#include "platform/hresult_error.h"

namespace qrv {

void clear_method_class_flags(IDDMethodClassFlags* flags) {
    for (LONG index = 0; index < host::method_class_flag_count; ++index) {
        LONG by_reference = index;
        platform::check(flags->Set(&by_reference, VARIANT_FALSE), "DDMethodClassFlags.Set");
    }
}

}  // namespace qrv
