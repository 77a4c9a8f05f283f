// Clearing class and handling flags, one host call per flag.
#include "module/frame/default_procedures.h"

#include "platform/hresult_error.h"

namespace qrv {

namespace {
constexpr LONG variable_class_flag_count = 13;
constexpr LONG method_class_flag_count = 11;
}  // namespace

void ClearClassFlags(IDDVariableClassFlags* flags) {
    // The first failing Set ends the loop by exception: a failure at index 5 leaves flags 0 to 4
    // cleared and 5 to 12 as they were.
    for (LONG index = 0; index < variable_class_flag_count; ++index)
        platform::throw_if_failed(flags->Set(index, VARIANT_FALSE), "DDVariableClassFlags.Set");
}

void ClearHandlingFlags(IDDVariable* variable) {
    platform::throw_if_failed(variable->SetHandling(0, VARIANT_FALSE), "DDVariable.SetHandling");
    // Reached only when the write flag was cleared without error.
    platform::throw_if_failed(variable->SetHandling(1, VARIANT_FALSE), "DDVariable.SetHandling");
}

void ClearMethodClassFlags(IDDMethodClassFlags* flags) {
    for (LONG index = 0; index < method_class_flag_count; ++index) {
        // Set takes the index by pointer, so it gets a fresh copy each round; a callee that writes
        // through the pointer cannot disturb the loop counter.
        LONG by_reference = index;
        platform::throw_if_failed(flags->Set(&by_reference, VARIANT_FALSE), "DDMethodClassFlags.Set");
    }
}

}  // namespace qrv
