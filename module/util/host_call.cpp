// The failure messages of host calls.
#include "module/util/host_call.h"

#include <string>

namespace qrv {

namespace {
std::string place(const std::source_location& where) {
    // The first operand has to be a std::string, because function_name() gives a const char* and
    // two character pointers cannot be added. The result reads like "name (file.cpp:42)".
    return std::string(where.function_name()) + " (" + where.file_name() + ":" + std::to_string(where.line()) + ")";
}
}  // namespace

void throw_host_failure(HRESULT code, const std::source_location& where) {
    throw platform::hresult_error(code, "host call failed in " + place(where));
}

void throw_null_object(const std::source_location& where) {
    throw platform::hresult_error(E_POINTER, "the host answered a null object in " + place(where));
}

}  // namespace qrv
