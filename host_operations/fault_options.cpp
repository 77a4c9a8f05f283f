// Reading --fail-call and --fail-with.
#include "host_operations/fault_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "platform/hresult_error.h"
#include "host_operations/errors.h"

namespace host_operations {
namespace {

// The failure codes --fail-with knows by name.
struct named_failure {
    const char* name;
    HRESULT code;
};
// The size must match the rows. A larger one would leave entries with a null name, which
// failure_code() would then compare and print.
constexpr std::array<named_failure, 12> failure_names{{
    {"E_FAIL", E_FAIL},
    {"E_OUTOFMEMORY", E_OUTOFMEMORY},
    {"E_INVALIDARG", E_INVALIDARG},
    {"E_POINTER", E_POINTER},
    {"E_UNEXPECTED", E_UNEXPECTED},
    {"E_NOTIMPL", E_NOTIMPL},
    {"E_NOINTERFACE", E_NOINTERFACE},
    {"E_ACCESSDENIED", E_ACCESSDENIED},
    {"E_ABORT", E_ABORT},
    {"DISP_E_BADINDEX", DISP_E_BADINDEX},
    {"DISP_E_TYPEMISMATCH", DISP_E_TYPEMISMATCH},
    {"DISP_E_OVERFLOW", DISP_E_OVERFLOW},
}};

// --fail-call: a call number from 1 on.
std::uint64_t call_number(const std::string& text) {
    std::uint64_t number = 0;
    // Checked before the conversion because from_chars stops at the first other character and
    // still succeeds: "12x" would read as 12.
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    // With only digits left, from_chars can fail only on a number beyond 64 bits.
    if (!digits || std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc())
        throw usage_error("--fail-call: \"" + text + "\" is no call number (1 for the first host call, 2 for the second, ...)");
    if (number == 0) throw usage_error("--fail-call: calls count from 1; 0 names no call");
    return number;
}

// --fail-with: a failure HRESULT in hex (0x80004005) or by name (E_FAIL).
HRESULT failure_code(const std::string& text) {
    for (const named_failure& entry : failure_names)
        if (text == entry.name) return entry.code;
    std::string names;
    for (const named_failure& entry : failure_names) names += (names.empty() ? "" : ", ") + std::string(entry.name);
    // "0x" and one to eight hex digits, so the value fits 32 bits; "0x80004005" has exactly the
    // ten characters allowed.
    const bool hex = text.size() > 2 && text.size() <= 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
                     std::all_of(text.begin() + 2, text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    // Read as unsigned because 0x80004005 is beyond a signed 32-bit integer. The cast to HRESULT
    // below makes it negative, which is what FAILED tests; "0x1" parses but is refused there.
    std::uint32_t value = 0;
    if (!hex || std::from_chars(text.data() + 2, text.data() + text.size(), value, 16).ec != std::errc())
        throw usage_error("--fail-with: \"" + text + "\" is no HRESULT; give it in hex (0x80004005) or as one of " + names);
    const auto code = static_cast<HRESULT>(value);
    if (!FAILED(code)) throw usage_error("--fail-with: " + platform::format_hresult(code) + " is no failure code (a failure has the top bit set)");
    return code;
}

}  // namespace

std::optional<injected_failure> injected_failure_of(const std::optional<std::string>& fail_call, const std::optional<std::string>& fail_with) {
    // Without a call number there is no call to fail, so fail_with is not read at all.
    if (!fail_call) return std::nullopt;
    // Braces evaluate from left to right: when both texts are bad, the message is about the call
    // number.
    return injected_failure{call_number(*fail_call), fail_with ? failure_code(*fail_with) : E_FAIL};
}

}  // namespace host_operations
