// The commands of qrv410, one table: each command's name, summary, and its declaration, which binds
// the command's own options and answers what it does. A command prints to `out` and reports
// failures by throwing usage_error or host_failure.
#pragma once

#include <functional>
#include <ostream>
#include <span>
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

// A command as declared: run with the options its declaration bound, once the words are parsed.
using command_run = std::function<void(std::ostream& out)>;

// Declares a command's own options into words that the returned run owns; the run also reads
// `common`, the state and output options that main declares for every command, filled by the same
// parse. Text values that keep what was typed restore it through `typed`.
using command_declaration = command_run(CLI::App& command, const common_options& common, const typed_words& typed);

struct command_spec {
    const char* name;
    const char* summary;
    command_declaration* declare;
    // Takes the state and output options (else only --module).
    bool device_state = true;
    // Left out of the help: a command for the project's own documents.
    bool hidden = false;
};

// Every command: the ones of every build, then the optional ones.
std::span<const command_spec> command_table();
// The commands only some builds have: qrv410 frame needs a web server library.
std::span<const command_spec> optional_commands();

command_declaration declare_info, declare_dump, declare_show, declare_find, declare_menu, declare_set, declare_register, declare_unregister,
    declare_device, declare_run, declare_upload, declare_download, declare_read, declare_write, declare_scan, declare_json_codes;

}  // namespace qrv410
