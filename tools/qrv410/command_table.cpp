// The command table.
#include <array>

#include "tools/qrv410/commands.h"

namespace qrv410 {

// Answers the list of commands as one contiguous span: the fixed entries first, then those that
// optional_commands adds for this build. The list is put together on the first call and kept, so
// later calls hand out the same storage.
std::span<const command_spec> command_table() {
    // The array size must follow the number of rows: one row too many does not compile, but one
    // too few leaves a last entry with a null name and a null declaration. The trailing booleans
    // set device_state and then hidden, so a hidden command has to spell out both.
    static constexpr std::array<command_spec, 16> every_build{{
        {"info", "Print what the module tells about itself (IKernelInformation) and its version block", declare_info},
        {"dump", "Print the whole device model: every item as the module computes it for the values in force", declare_dump},
        {"show", "Print one item with all its attributes", declare_show},
        {"find", "Find items by a text in their names or labels (every language): name, kind, label and the menus that lead to each", declare_find},
        {"menu", "Render a menu tree with current values (default: root_menu_OFFLINE offline, root_menu online)", declare_menu},
        {"set", "Edit a variable's value as a host does: checks, post-edit actions, refresh", declare_set},
        {"run", "Run a method's body against a device (the simulated QRV 410 unless --hart-ip or --serial names one): commands sent, values committed, the device after", declare_run},
        {"upload", "Read a device's configuration (the simulated QRV 410's unless --hart-ip or --serial names one) into the data set, as a host uploads it", declare_upload},
        {"download", "Write the data set into a device (the simulated QRV 410 unless --hart-ip or --serial names one), as a host downloads it", declare_download},
        {"read", "Read variables from a device (the simulated QRV 410 unless --hart-ip or --serial names one; --online 1) and print their values", declare_read},
        {"write", "Write a variable's value into a device (the simulated QRV 410 unless --hart-ip or --serial names one; --online 1): checks, the write, refresh", declare_write},
        {"scan", "List the devices on a HART modem's loop (--serial) or behind a HART-IP gateway or multiplexer (--hart-ip)", declare_scan, false},
        {"register", "Register the module's classes through its DllRegisterServer", declare_register, false},
        {"unregister", "Remove the module's registration through its DllUnregisterServer", declare_unregister, false},
        {"device", "The simulated QRV 410: show or set its state, serve it; send a HART request frame to it or to a device (--hart-ip, --serial)", declare_device, false},
        {"json-codes", "Write the reference of the JSON's numeric codes (docs/json-codes.md)", declare_json_codes, false, true},
    }};
    // A static local is initialised once, even with several threads calling. Both groups are
    // copied into one vector because a span needs its elements side by side.
    static const std::vector<command_spec> commands = [] {
        std::vector<command_spec> all(every_build.begin(), every_build.end());
        for (const command_spec& command : optional_commands()) all.push_back(command);
        return all;
    }();
    // The span points into the static vector, which is const and therefore never reallocates, so
    // callers may keep the span while the program runs.
    return commands;
}

}  // namespace qrv410
