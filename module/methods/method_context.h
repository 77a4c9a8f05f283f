// The vocabulary of method bodies: one member per step a body takes, each making that step's host
// calls. A body then reads as its list of steps, and the order of its service calls is the order
// of its lines:
//
//     method_context m(call);
//     m.reaction_settings();
//     if (!m.acts_only_online()) return;
//     m.put_integer(var::variable_array_index, 145);
//     m.save();
//     if (!m.send(command::write_unit_parameter)) return;
//
// `send` and `builtin` carry the abort check: they answer false when the check took the abort
// path, and the body then ends at once. Every put, send, save and builtin keeps its result in the
// one scratch value, which nothing reads. Names are the schema's constant texts, so that a body run
// allocates nothing of its own; only the texts handed by reference to CallBuiltin are real strings.
#pragma once

#include "module/schema/item_names.h"
#include "module/vocabulary/call_context.h"
#include "platform/com_ptr.h"
#include "platform/variant.h"

namespace qrv {

// HART unit codes the bodies compare and put.
namespace unit_code {
inline constexpr SHORT degC = 32;
inline constexpr SHORT degF = 33;
inline constexpr SHORT kelvin = 35;
inline constexpr SHORT mV = 36;
inline constexpr SHORT ohm = 37;
}  // namespace unit_code

// Values of __XDL__OnlineMode.
namespace online_mode {
inline constexpr SHORT offline = 0;
inline constexpr SHORT online = 1;
inline constexpr SHORT online_synchronous = 2;
}  // namespace online_mode

// The builtin that assigns a text or a byte string to an ASCII variable.
inline constexpr LONG builtin_assign_ascii = 3001;

class method_context {
public:
    // Obtains the services of the running method: MethodServices of the ComponentModel with the
    // call's Obj and Name, used as DDMethodServices (and, on the first builtin, as DDBuiltinCall).
    explicit method_context(const method_call& call);
    method_context(const method_context&) = delete;
    method_context& operator=(const method_context&) = delete;

    // ---- Frame steps
    // SetCommStatusReaction(255, 0), SetResponseCodeReaction(0), SetDeviceStatusReaction(255, 0).
    void reaction_settings();
    // Read __XDL__OnlineMode: whether the body goes on (offline only: 0; online only: 1).
    [[nodiscard]] bool acts_only_offline();
    [[nodiscard]] bool acts_only_online();

    // ---- Values
    SHORT get_integer(variable_name name);
    double get_float(variable_name name);
    void put_integer(variable_name name, SHORT value);
    void put_float(variable_name name, FLOAT value);
    void save();

    // ---- Device access, each followed by the abort check. False: the abort path ran and the
    // body ends now.
    [[nodiscard]] bool send(command_name command);
    // Builtin 3001: the ASCII variable takes the text, or the byte string (a DDByteString).
    [[nodiscard]] bool assign_ascii(variable_name name, olestring_view text);
    [[nodiscard]] bool assign_ascii(variable_name name, IDDByteString* bytes);

private:
    // After SendCommand and CallBuiltin: AbortRequested; when it is true and this method does not
    // itself run as an abort method, the abort path. Whether the body goes on.
    bool abort_check();
    // The abort methods of the host, each run through the body dispatch with InAbort true; then
    // each resolved once more through the Kernel.
    void abort_path();
    bool assign_ascii(variable_name name, VARIANT& value);

    const method_call& call_;
    platform::com_ptr<IDDMethodServices> services_;
    platform::com_ptr<IDDBuiltinCall> builtin_;
    // The results of puts, sends, saves and builtins; never examined.
    platform::variant scratch_;
};

}  // namespace qrv
