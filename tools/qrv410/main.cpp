// qrv410: a device-configuration host on the command line for the QRV 410 device-description
// module, over the reference host.
#include <iostream>

#include <CLI/CLI.hpp>

#include "platform/hresult_error.h"
#include "tools/qrv410/commands.h"
#include "tools/qrv410/errors.h"

namespace {

int report(const std::string& text, int status) {
    std::cerr << "qrv410: " << text << '\n';
    return status;
}

// A first argument that is neither an option nor a command: named plainly, with the commands.
bool unknown_command(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') return false;
    std::string names;
    for (const qrv410::command_spec& command : qrv410::command_table()) {
        if (command.name == std::string(argv[1])) return false;
        names += (names.empty() ? "" : ", ") + std::string(command.name);
    }
    std::cerr << "qrv410: unknown command \"" << argv[1] << "\"; the commands are " << names << " (qrv410 --help)\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qrv410;
    CLI::App app{"qrv410 - configure and inspect the Calvex / QRV 410 through its device-description module"};
    app.require_subcommand(1, 1);
    app.footer("Exit status: 0 success, 2 bad usage or input, 1 module or host failure.");
    invocation arguments;
    for (const command_spec& command : command_table()) {
        CLI::App* subcommand = app.add_subcommand(command.name, command.summary);
        command.declare(*subcommand, arguments);
        add_common_options(*subcommand, arguments.common);
    }

    if (unknown_command(argc, argv)) return exit_usage;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& failure) {
        int status = app.exit(failure);
        return status == 0 ? exit_success : exit_usage;
    }

    for (const command_spec& command : command_table()) {
        if (!app.got_subcommand(command.name)) continue;
        try {
            command.run(arguments, std::cout);
            std::cout.flush();
            return exit_success;
        } catch (const usage_error& failure) {
            return report(failure.what(), exit_usage);
        } catch (const host_failure& failure) {
            return report(failure.what(), exit_failure);
        } catch (const platform::hresult_error& failure) {
            return report(failure.what(), exit_failure);
        } catch (const std::exception& failure) {
            return report(failure.what(), exit_failure);
        }
    }
    return exit_usage;
}
