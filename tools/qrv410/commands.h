// The commands of qrv410, one table: each command's name, summary, its own options and what it
// does. A command prints to `out` and reports failures by throwing usage_error or host_failure.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/qrv410/options.h"

namespace qrv410 {

using namespace host_operations;

// The exit status tells the caller how a command ended: bad usage or input, or a failure of the
// module or the host.
inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;
inline constexpr const char* exit_status_footer = "Exit status: 0 success, 2 bad usage or input, 1 module or host failure.";

// Everything a command line can carry; each command reads the part it declared.
struct invocation {
    common_options common;
    std::string name;                   // show, menu, set: the item; run: the method
    std::string value;                  // set, write: the new value
    std::vector<std::string> names;     // read: the variables
    std::optional<std::string> kind;    // show: --kind
    std::optional<std::string> fail_call;  // show, run: --fail-call N
    std::optional<std::string> fail_with;  // show, run: --fail-with HRESULT
    std::optional<std::string> trace;   // dump: --trace ITEMKIND:NAME
    std::optional<std::string> store;   // register, unregister: --store FILE
    struct device_words {
        std::vector<std::string> words;        // device: ACTION and its arguments
        std::optional<std::string> file;       // device, run: --device FILE
        bool short_address = false;            // device send: --short
        std::uint16_t port = 5094;             // device serve: --port N (0: any free port)
        std::string listen = "127.0.0.1";      // device serve: --listen ADDRESS
        std::optional<std::string> silent_after;  // device serve: --silent-after N
    } device;  // also upload, download, read, write
    struct method_run_words {
        std::vector<std::string> device_sets;            // run: --device-set NAME=VALUE
        std::optional<std::string> abort_after_command;  // run: --abort-after-command N
        std::optional<std::string> abort_methods;        // run: --abort-methods a,b
    } run;
    network_options network;  // device send, read, write, upload, download, run: --hart-ip and its options
};

struct command_spec {
    const char* name;
    const char* summary;
    void (*declare)(CLI::App& command, invocation& arguments);
    void (*run)(const invocation& arguments, std::ostream& out);
    // Takes the state and output options (else only --module).
    bool device_state = true;
};

std::span<const command_spec> command_table();

void declare_info(CLI::App& command, invocation& arguments);
void run_info(const invocation& arguments, std::ostream& out);
void declare_dump(CLI::App& command, invocation& arguments);
void run_dump(const invocation& arguments, std::ostream& out);
void declare_show(CLI::App& command, invocation& arguments);
void run_show(const invocation& arguments, std::ostream& out);
void declare_menu(CLI::App& command, invocation& arguments);
void run_menu(const invocation& arguments, std::ostream& out);
void declare_set(CLI::App& command, invocation& arguments);
void run_set(const invocation& arguments, std::ostream& out);
void declare_register(CLI::App& command, invocation& arguments);
void run_register(const invocation& arguments, std::ostream& out);
void declare_unregister(CLI::App& command, invocation& arguments);
void run_unregister(const invocation& arguments, std::ostream& out);
void declare_device(CLI::App& command, invocation& arguments);
void run_device(const invocation& arguments, std::ostream& out);
void declare_run(CLI::App& command, invocation& arguments);
void run_run(const invocation& arguments, std::ostream& out);
void declare_upload(CLI::App& command, invocation& arguments);
void run_upload(const invocation& arguments, std::ostream& out);
void declare_download(CLI::App& command, invocation& arguments);
void run_download(const invocation& arguments, std::ostream& out);
void declare_read(CLI::App& command, invocation& arguments);
void run_read(const invocation& arguments, std::ostream& out);
void declare_write(CLI::App& command, invocation& arguments);
void run_write(const invocation& arguments, std::ostream& out);

}  // namespace qrv410
