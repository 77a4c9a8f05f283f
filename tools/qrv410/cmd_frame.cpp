// qrv410 frame: the device in a web page. Serves the browser frame on the loopback address (or
// the one --listen names) until Ctrl-C, over the values in force; the page's edits follow the
// device's rules and are saved into the --dataset file, each under the file's lock.
#include <chrono>
#include <iostream>
#include <thread>

#include "platform/end_request.h"
#include "tools/frame/frame_server.h"
#include "host_operations/online_run.h"
#include "tools/qrv410/commands.h"

namespace qrv410 {
namespace {

struct frame_words {
    int port = 8410;
    std::string listen = "127.0.0.1";
    device_choice device;  // what the page's online operations reach
    int turnaround_ms = 0;
};

void run_frame(const common_options& options, const frame_words& words, std::ostream& out) {
    if (!frame::is_loopback(words.listen))
        std::cerr << "qrv410: warning: listening on " << words.listen << ": anyone who reaches this port can configure the device\n";
    check_network_options(words.device.network, words.device.file.has_value(), false);
    device_choice device = words.device;
    device.turnaround = std::chrono::milliseconds(words.turnaround_ms);
    frame::frame_server server(options, device, {words.listen, words.port, 64 * 1024});
    platform::end_request_watch end_requests;
    out << "The frame is at " << server.url() << '\n' << std::flush;
    std::thread serving([&server] { server.run(); });
    while (!end_requests.wait(std::chrono::milliseconds(200))) {
    }
    server.stop();
    serving.join();
    out << "Stopped (" << end_requests.request() << ").\n";
}

constexpr command_spec frame_command{"frame", "Serve the device's menus, values and edits as a web page (a browser frame)", [](CLI::App& command, const common_options& common, const typed_words&) -> command_run {
    auto words = std::make_shared<frame_words>();
    command.add_option("--port", words->port, "Port to serve on (default 8410; 0: any free port, printed)")
        ->type_name("N")
        ->check(quiet(CLI::Range(0, 65535)));
    command.add_option("--listen", words->listen, "Address to listen on (default 127.0.0.1; another address lets anyone who reaches it configure the device)")
        ->type_name("ADDRESS");
    command.add_option("--device", words->device.file, "The simulated device the page's online operations reach, kept in FILE (a new FILE starts as the factory device)")
        ->type_name("FILE");
    command.add_option("--turnaround", words->turnaround_ms, "The simulated device takes this long to answer each request, 0 to 10000 (default 0), to watch the page at a device's pace")
        ->type_name("MS")
        ->check(quiet(CLI::Range(0, 10000)));
    declare_network_options(command, words->device.network);
    command.footer(std::string("Prints the page's address with this run's token; only requests with the token are answered.\n"
                               "Edits are checked as set checks them and saved into --dataset FILE (each edit under the file's\n"
                               "lock); without --dataset they last as long as the server. Ctrl-C stops it.\n\n") +
                   exit_status_footer);
    return [&common, words](std::ostream& out) { run_frame(common, *words, out); };
}};

}  // namespace

std::span<const command_spec> optional_commands() { return {&frame_command, 1}; }

}  // namespace qrv410
