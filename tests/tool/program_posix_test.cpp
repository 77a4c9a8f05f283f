// qrv410 run as a program, where it meets what POSIX systems have: shell pipelines of concurrent
// runs, FIFOs and device files, file-size limits, the loader's search path, the text
// registration store, and a server stopped by each signal that ends a process.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <regex>
#include <thread>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hart/hart_ip_link.h"
#include "hart/values.h"
#include "platform/file_io.h"
#include "refhost/loaded_module.h"
#include "simulator/device.h"
#include "tests/shell_command.h"
#include "tests/tool/program_run.h"

namespace {

using nlohmann::ordered_json;
using tool_test::program_result;
using tool_test::run_qrv410;
using tool_test::scratch_dir;

TEST(set_command, concurrent_runs_on_one_file_lose_no_update) {
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    struct edit {
        std::string name, typed;
        ordered_json saved;
    };
    // Two sequences of runs at the same time, each setting its own variables: a lost update leaves
    // a variable at its factory value.
    const std::vector<edit> first{{"tag", "T1", "T1"}, {"descriptor", "D1", "D1"}, {"message", "M1", "M1"}, {"final_assembly_number", "4711", 4711}};
    const std::vector<edit> second{{"bias", "1.5", 1.5}, {"polling_address", "3", 3}, {"input_filter", "2.5", 2.5}, {"security_locking", "123", 123}};
    auto runs = [&](const std::vector<edit>& edits) {
        std::string script;
        for (const edit& e : edits) script += tool_test::qrv410_command({"set", e.name, e.typed, "--dataset", file}) + " >/dev/null || exit 1; ";
        return "(" + script + ")";
    };
    const std::string command = runs(first) + " & first=$!; " + runs(second) + " & second=$!; wait $first && wait $second";
    ASSERT_EQ(std::system(("bash -c " + tool_test::quoted(command)).c_str()), 0);
    ordered_json saved = ordered_json::parse(tool_test::read_file(file));
    for (const auto& edits : {first, second})
        for (const edit& e : edits) EXPECT_EQ(saved[e.name], e.saved) << e.name;
}

// A run that meets a file another run holds says so once the wait lasts a second, and then takes
// its turn; a short wait says nothing. The data set of an edit and the files of an online run are
// locked on two roads (one lock, or the run's locks together).
TEST(run_files, a_run_waiting_for_another_runs_file_says_so_after_a_second) {
    struct waiting_case {
        std::vector<std::string> words;  // the run, before --dataset FILE
        std::chrono::milliseconds held;  // how long this test holds the file first
        bool told;
    };
    const waiting_case cases[] = {
        {{"set", "tag", "WAITED"}, std::chrono::milliseconds(1600), true},
        {{"upload"}, std::chrono::milliseconds(1600), true},
        {{"set", "tag", "WAITED"}, std::chrono::milliseconds(200), false},
    };
    for (const waiting_case& c : cases) {
        SCOPED_TRACE(c.words.front() + " while the file is held for " + std::to_string(c.held.count()) + " ms");
        scratch_dir dir;
        const std::string file = (dir / "data.json").string();
        tool_test::write_file(file, "{}");
        std::optional<platform::file_edit_lock> other_run(platform::file_edit_lock::acquire(file));
        std::vector<std::string> words = c.words;
        for (const char* word : {"--dataset", file.c_str()}) words.push_back(word);
        std::future<program_result> run = std::async(std::launch::async, [&] { return run_qrv410(words); });
        std::this_thread::sleep_for(c.held);
        EXPECT_EQ(run.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "the run waits its turn";
        other_run.reset();
        const program_result result = run.get();
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string notice = "qrv410: waiting for " + file + ", in use by another run\n";
        if (c.told) {
            EXPECT_EQ(result.err, notice);
        } else {
            EXPECT_EQ(result.err, "");
        }
        EXPECT_TRUE(tool_test::contains(tool_test::read_file(file), c.words.front() == "set" ? "WAITED" : "@uploaded_from")) << "saved after the wait";
    }
}

TEST(data_set_file, that_is_no_complete_regular_json_file_is_refused_without_waiting) {
    scratch_dir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    tool_test::write_file(dir / "nul.json", std::string("{\"tag\": \"A\"}\0{\"lock_code\": 1}", 29));
    struct refused {
        std::string file;
        const char* reason;
    };
    for (const refused& r : {refused{dir.path().string(), "is a directory"}, refused{(dir / "fifo").string(), "is not a regular file"},
                             refused{"/dev/zero", "is not a regular file"}, refused{(dir / "nul.json").string(), "NUL byte"},
                             refused{(dir / "missing.json").string(), "no such file or directory"}}) {
        for (std::vector<std::string> arguments : {std::vector<std::string>{"dump"}, std::vector<std::string>{"set", "tag", "X"}}) {
            if (arguments[0] == "set" && r.file.ends_with("missing.json")) continue;  // set creates it
            arguments.insert(arguments.end(), {"--dataset", r.file});
            program_result result = run_qrv410(arguments);
            EXPECT_EQ(result.status, 2) << arguments[0] << " " << r.file << ": " << result.err;
            EXPECT_NE(result.err.find(r.file), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(r.reason), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find("json.exception"), std::string::npos) << result.err;
        }
    }
    EXPECT_EQ(tool_test::read_file(dir / "nul.json"), std::string("{\"tag\": \"A\"}\0{\"lock_code\": 1}", 29));
}

TEST(data_set_file, a_failed_save_says_why_and_leaves_the_file) {
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    const std::string old_content = R"({"tag": "OLD", "message": ")" + std::string(2000, 'm') + "\"}";
    tool_test::write_file(file, old_content);
    // Files may not grow beyond 1024 bytes, as on a full disk; the data set is larger.
    const std::string command = "trap '' XFSZ; ulimit -f 1; " + tool_test::qrv410_command({"set", "descriptor", "NEW", "--dataset", file}) +
                                " >/dev/null 2>" + tool_test::quoted((dir / "err").string());
    int raw = std::system(("bash -c " + tool_test::quoted(command)).c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    const std::string err = tool_test::read_file(dir / "err");
    EXPECT_NE(err.find("the edit was not saved: cannot write " + file + ": file too large"), std::string::npos) << err;
    EXPECT_EQ(tool_test::read_file(file), old_content);

    const std::string too_long = (dir / (std::string(300, 'n') + ".json")).string();
    program_result result = run_qrv410({"set", "tag", "X", "--dataset", too_long});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("file name too long"), std::string::npos) << result.err;
}

TEST(output, that_cannot_be_written_is_a_failure_with_the_reason) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"dump", "--json"}, std::vector<std::string>{"info"}}) {
        program_result result = run_qrv410(arguments, tool_test::run_options{{}, "", "/dev/full"});
        EXPECT_EQ(result.status, 1) << arguments[0];
        EXPECT_EQ(result.err, "qrv410: cannot write the output: no space left on device\n") << arguments[0];
    }
}

TEST(module_file, is_a_path_and_not_a_name_for_the_loader_search) {
    scratch_dir library_dir, work_dir;
    const std::filesystem::path original = std::filesystem::path(QRV410_PROGRAM).parent_path() / refhost::module_file_name();
    std::filesystem::copy_file(original, library_dir / "copy.so");
    const std::string search_path = "LD_LIBRARY_PATH=" + library_dir.path().string();

    program_result elsewhere = run_qrv410({"info", "--module", "copy.so"}, tool_test::run_options{{search_path}, work_dir.path().string(), ""});
    EXPECT_EQ(elsewhere.status, 1) << "loaded through the search path";
    EXPECT_NE(elsewhere.err.find("./copy.so: no such file or directory"), std::string::npos) << elsewhere.err;

    program_result here = run_qrv410({"info", "--json", "--module", "copy.so"}, tool_test::run_options{{}, library_dir.path().string(), ""});
    ASSERT_EQ(here.status, 0) << here.err;
    EXPECT_EQ(ordered_json::parse(here.out)["ServerPath"], std::filesystem::canonical(library_dir.path()).string());
}

// Started by its name from a folder on PATH, the program finds its module beside its own file,
// not beside a path made of the name it was called by.
TEST(module_file, is_found_beside_the_program_started_through_path) {
    scratch_dir work_dir;
    const std::string bin = std::filesystem::path(QRV410_PROGRAM).parent_path().string();
    const std::string command = "cd " + tool_test::quoted(work_dir.path().string()) + " && env -u QRV410_MODULE PATH=" +
                                tool_test::quoted(bin) + ":\"$PATH\" qrv410 info --json";
    const auto [status, printed] = test_shell::run(command, work_dir / "out");
    ASSERT_EQ(status, 0) << tool_test::read_file(work_dir / "out.err");
    EXPECT_EQ(ordered_json::parse(printed)["ServerPath"], std::filesystem::canonical(bin).string());
}

// Input no value of the device comes near: refused early, with a cut echo, never a crash.
TEST(bad_input, huge_and_unreadable_values_are_refused_with_exit_status_two) {
    const std::string digits(30000, '1');
    struct refused {
        std::vector<std::string> arguments;
        const char* message;
    };
    for (const refused& r : std::vector<refused>{
             {{"set", "security_locking", digits}, "(30000 characters)"},
             {{"set", "bias", digits}, "(30000 characters)"},
             {{"set", "date", digits}, "(30000 characters)"},
             {{"set", "sensor_type", std::string(30000, 'x')}, "(30000 characters)"},
             {{"dump", "--set", "security_locking=" + digits}, "(30000 characters)"},
             {{"set", "bias", "0." + std::string(5000, '5')}, "longer than the 4096 characters a value may have"},
             {{"set", "tag", "X", "--dataset", "/dev/stdin"}, "not a regular file"},
         }) {
        program_result result = run_qrv410(r.arguments);
        EXPECT_EQ(result.status, 2) << r.arguments[1] << ": " << result.err.substr(0, 300);
        EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err.substr(0, 300);
        EXPECT_LT(result.err.size(), 400u) << "the whole input was echoed";
    }
}

// Nothing is saved that the next run would refuse to read.
TEST(data_set_file, a_save_beyond_the_read_limit_is_refused_and_the_file_kept) {
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    std::string content = "{\"message\": \"" + std::string((std::size_t(16) << 20) - 20, 'M') + "\"}";
    tool_test::write_file(file, content);
    program_result result = run_qrv410({"set", "tag", "GROWN", "--dataset", file});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("larger than the 16 MiB that can be read back"), std::string::npos) << result.err.substr(0, 300);
    EXPECT_EQ(tool_test::read_file(file), content);
}

TEST(register_command, writes_and_removes_the_module_registration_beside_other_lines) {
    scratch_dir dir;
    const std::string store = (dir / "registry.txt").string();
    const std::string foreign = "Software\\Other\t\tC:\\other\nnot a registration line\n";
    tool_test::write_file(store, foreign);
    const std::string module = std::filesystem::canonical(std::filesystem::path(QRV410_PROGRAM).parent_path() / refhost::module_file_name()).string();

    program_result registered = run_qrv410({"register", "--store", store});
    ASSERT_EQ(registered.status, 0) << registered.err;
    EXPECT_EQ(registered.out, "Registered " + module + " in " + store + "\n");
    const std::string text = tool_test::read_file(store);
    EXPECT_EQ(text.rfind(foreign, 0), 0u) << text;
    EXPECT_NE(text.find("\\InprocServer32\t\t" + module + "\n"), std::string::npos) << text;

    program_result unregistered = run_qrv410({"unregister", "--store", store});
    ASSERT_EQ(unregistered.status, 0) << unregistered.err;
    EXPECT_EQ(tool_test::read_file(store), foreign);

    // A store that cannot be read is not replaced.
    std::filesystem::create_directory(dir / "folder_store");
    program_result refused = run_qrv410({"register", "--store", (dir / "folder_store").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("DllRegisterServer failed: 0x80040150"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("is a directory"), std::string::npos) << refused.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder_store"));
}

}  // namespace

namespace {

// qrv410 device serve started in the background on free ports with its device in `device_file`
// (or with the words given): what it printed, its process id (that of `timeout`, which hands
// signals on to qrv410) and, once it ended, its exit status.
class background_server {
public:
    background_server(const scratch_dir& dir, const std::string& device_file)
        : background_server(dir, std::vector<std::string>{"device", "serve", "--port", "0", "--device", device_file}) {}
    background_server(const scratch_dir& dir, const std::vector<std::string>& words)
        : out_((dir / "out").string()), status_((dir / "status").string()), pid_file_((dir / "pid").string()) {
        // Appended, not added: GCC's optimiser warns falsely about the copies of a sum of texts.
        std::string command = "(";
        command += tool_test::qrv410_command(words);
        command += " >";
        command += tool_test::quoted(out_);
        command += " 2>&1 </dev/null & echo $! >";
        command += tool_test::quoted(pid_file_);
        command += "; wait $!; echo $? >";
        command += tool_test::quoted(status_);
        command += ") &";
        started_ = std::system(command.c_str()) == 0;
    }
    // Waits up to 20 s for `pattern` in what it printed: whether it came, its match in `found`.
    bool printed(const std::regex& pattern, std::smatch& found, std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            text = tool_test::read_file(out_);
            if (started_ && std::regex_search(text, found, pattern)) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    int pid() const { return std::stoi(tool_test::read_file(pid_file_)); }
    // Waits up to 10 s for the end: its exit status line ("0\n"), or nothing when it did not end.
    std::optional<std::string> ended() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(status_) || tool_test::read_file(status_).empty()) {
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return tool_test::read_file(status_);
    }
    std::string output() const { return tool_test::read_file(out_); }

private:
    std::string out_, status_, pid_file_;
    bool started_ = false;
};

// device serve in the background: a HART-IP client writes the device through it, SIGTERM stops it,
// and the device file keeps what the client wrote.
TEST(device_serve, answers_hart_ip_until_stopped_and_keeps_the_device) {
    scratch_dir dir;
    const std::string device_file = (dir / "device.json").string();
    const background_server served(dir, device_file);

    // The ports it printed.
    const std::regex ports("TCP port ([0-9]+) and UDP port ([0-9]+)");
    std::smatch found;
    std::string printed;
    ASSERT_TRUE(served.printed(ports, found, printed)) << printed;
    const int pid = served.pid();
    EXPECT_NE(printed.find("HART-IP version 1"), std::string::npos);
    EXPECT_EQ(printed.find("no authentication"), std::string::npos) << "loopback needs no warning";

    // Another qrv410 as the HART-IP client, the options before the command as a person types them.
    const std::string tcp = "127.0.0.1:" + found[1].str(), udp = "127.0.0.1:" + found[2].str();
    EXPECT_EQ(run_qrv410({"--hart-ip", tcp, "write", "message", "OVER TCP", "--online", "1"}).status, 0);
    const std::string data_set = (dir / "data.json").string();
    const program_result upload = run_qrv410({"--hart-ip", udp, "--udp", "upload", "--dataset", data_set});
    EXPECT_EQ(upload.status, 0) << upload.err;
    EXPECT_NE(upload.out.find("HART-IP: " + udp + " over UDP"), std::string::npos) << upload.out;
    EXPECT_TRUE(nlohmann::json::parse(tool_test::read_file(data_set))["message"].get<std::string>().starts_with("OVER TCP ")) << tool_test::read_file(data_set);
    EXPECT_EQ(run_qrv410({"--hart-ip", udp, "--udp", "write", "message", "OVER UDP", "--online", "1"}).status, 0);

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::optional<std::string> status = served.ended();
    ASSERT_TRUE(status) << "device serve did not stop";
    EXPECT_EQ(*status, "0\n") << served.output();
    EXPECT_NE(served.output().find("Saved to"), std::string::npos) << served.output();
    const program_result shown = run_qrv410({"device", "--device", device_file, "--json"});
    EXPECT_EQ(tool_test::parsed(shown)["state"]["message"], "OVER UDP");
}

// device serve --json: the ports (and a gateway's sub-devices) as one JSON line before it serves,
// the ports the ones it answers on.
TEST(device_serve, with_json_prints_what_it_serves_as_one_line) {
    scratch_dir dir;
    const background_server served(dir, std::vector<std::string>{"device", "serve", "--json", "--gateway", "--cards", "1", "--channels", "2",
                                                                 "--port", "0"});
    const std::regex line("^(\\{.*\\})\n");
    std::smatch found;
    std::string printed;
    ASSERT_TRUE(served.printed(line, found, printed)) << printed;
    const ordered_json serving = ordered_json::parse(found[1].str());
    EXPECT_EQ(serving["serving"], "gateway");
    ASSERT_EQ(serving["sub_devices"].size(), 2u) << printed;
    const program_result scanned =
        run_qrv410({"scan", "--json", "--hart-ip", "127.0.0.1:" + std::to_string(serving["tcp_port"].get<int>())});
    EXPECT_EQ(scanned.status, 0) << scanned.err;
    EXPECT_TRUE(tool_test::contains(scanned.out, serving["sub_devices"][1]["tag"].get<std::string>())) << scanned.out;
    ASSERT_EQ(kill(served.pid(), SIGTERM), 0);
    ASSERT_TRUE(served.ended());
    EXPECT_EQ(served.output(), found[0].str()) << "nothing but the line";
}

// device serve --pty in the background: a host reaches it with --serial at the path it printed,
// and the device file keeps what the host wrote.
TEST(device_serve, answers_on_a_pseudo_terminal_until_stopped_and_keeps_the_device) {
    scratch_dir dir;
    const std::string device_file = (dir / "device.json").string();
    const background_server served(dir, std::vector<std::string>{"device", "serve", "--pty", "--echo", "--noise", "00 13", "--device", device_file});
    const std::regex path("pseudo-terminal (/dev/[^:]+): reach it with --serial");
    std::smatch found;
    std::string printed;
    ASSERT_TRUE(served.printed(path, found, printed)) << printed;
    const program_result written = run_qrv410({"--serial", found[1].str(), "write", "message", "OVER A MODEM", "--online", "1"});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_NE(written.out.find("Serial port: " + found[1].str()), std::string::npos) << written.out;
    ASSERT_EQ(kill(served.pid(), SIGTERM), 0);
    const std::optional<std::string> status = served.ended();
    ASSERT_TRUE(status) << "device serve did not stop";
    EXPECT_EQ(*status, "0\n") << served.output();
    EXPECT_EQ(tool_test::parsed(run_qrv410({"device", "--device", device_file, "--json"}))["state"]["message"], "OVER A MODEM");
}

// device serve --gateway with --devices: the layout and a device file per sub-device are made;
// one sub-device locked through its file is locked when served again, its neighbours are not.
TEST(device_serve, a_gateway_keeps_each_sub_device_in_its_own_file) {
    scratch_dir dir;
    const std::string layout = (dir / "gw.json").string();
    const std::vector<std::string> serve{"device", "serve", "--gateway", "--cards", "1", "--channels", "2", "--port", "0", "--devices", layout};
    const std::regex port("TCP port ([0-9]+)");
    std::smatch found;
    std::string printed;
    {
        scratch_dir run_dir;
        const background_server served(run_dir, serve);
        ASSERT_TRUE(served.printed(port, found, printed)) << printed;
        ASSERT_EQ(kill(served.pid(), SIGTERM), 0);
        ASSERT_TRUE(served.ended());
    }
    ASSERT_TRUE(std::filesystem::exists(dir / "gw.0-0.json")) << printed;
    ASSERT_TRUE(std::filesystem::exists(dir / "gw.0-1.json"));
    ASSERT_EQ(run_qrv410({"device", "set", "security_locking", "1234", "--device", (dir / "gw.0-1.json").string()}).status, 0);
    // The shape of an existing layout is its own.
    EXPECT_EQ(run_qrv410({"device", "serve", "--gateway", "--cards", "3", "--devices", layout}).status, 2);

    scratch_dir run_dir;
    const background_server served(run_dir, std::vector<std::string>{"device", "serve", "--gateway", "--port", "0", "--devices", layout});
    ASSERT_TRUE(served.printed(port, found, printed)) << printed;
    const std::vector<std::string> gateway{"--hart-ip", "127.0.0.1:" + found[1].str()};
    const auto write_to = [&](const char* tag) {
        std::vector<std::string> words{"write", "message", "KEPT", "--online", "1", "--tag", tag};
        words.insert(words.end(), gateway.begin(), gateway.end());
        return run_qrv410(words);
    };
    EXPECT_EQ(write_to("TT-0-0").status, 0);
    EXPECT_EQ(write_to("TT-0-1").status, 1);
    ASSERT_EQ(kill(served.pid(), SIGTERM), 0);
    ASSERT_TRUE(served.ended());
    EXPECT_EQ(tool_test::parsed(run_qrv410({"device", "--device", (dir / "gw.0-0.json").string(), "--json"}))["state"]["message"], "KEPT");
}

// ---- the files of one run

// Runs that create files in two folders with the roles swapped take the folders' locks in opposite
// orders; none may wait for the other for ever.
TEST(run_files, runs_that_lock_the_same_folders_in_opposite_orders_all_end) {
    scratch_dir dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    for (const std::vector<std::string>& command : {std::vector<std::string>{"upload"}, {"download"}, {"run", "__XDL__init_upload"}}) {
        SCOPED_TRACE(command[0]);
        for (const char* folder : {"a", "b"})
            for (const auto& entry : std::filesystem::directory_iterator(dir / folder)) std::filesystem::remove(entry.path());
        auto with_files = [&](const char* data_folder, const char* device_folder) {
            std::vector<std::string> arguments = command;
            arguments.insert(arguments.end(), {"--dataset", (dir / data_folder / "ds.json").string(), "--device", (dir / device_folder / "dev.json").string()});
            return arguments;
        };
        const auto started = std::chrono::steady_clock::now();
        auto first = std::async(std::launch::async, [&] { return run_qrv410(with_files("a", "b")); });
        auto second = std::async(std::launch::async, [&] { return run_qrv410(with_files("b", "a")); });
        const program_result first_run = first.get(), second_run = second.get();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(first_run.status, 0) << first_run.err;
        EXPECT_EQ(second_run.status, 0) << second_run.err;
    }
}

// An output that names an input (or another output) of the same run is refused before anything
// is opened for writing, through links and for files not made yet.
TEST(run_files, two_options_naming_one_file_are_refused_before_anything_is_written) {
    scratch_dir dir;
    const std::string plant = (dir / "plant.json").string();
    const std::string content = "{\"tag\": \"PLANT\"}";
    tool_test::write_file(plant, content);
    std::filesystem::create_symlink(plant, dir / "link.json");
    const std::string link = (dir / "link.json").string();
    const std::string fresh = (dir / "fresh.json").string();
    const std::string fresh_again = (dir.path() / "." / "fresh.json").string();
    const std::string nowhere = "127.0.0.1:1";  // nothing is reached: the refusal comes first
    struct shared_file {
        std::vector<std::string> arguments;
        const char* named;
    };
    const shared_file cases[] = {
        {{"upload", "--hart-ip", nowhere, "--pcap", plant, "--dataset", plant}, "--dataset and --pcap"},
        {{"--hart-ip", nowhere, "--pcap", link, "upload", "--dataset", plant}, "--dataset and --pcap"},
        {{"download", "--hart-ip", nowhere, "--pcap", plant, "--dataset", link}, "--dataset and --pcap"},
        {{"read", "tag", "--online", "1", "--hart-ip", nowhere, "--pcap", plant, "--dataset", plant}, "--dataset and --pcap"},
        {{"write", "tag", "X", "--online", "1", "--hart-ip", nowhere, "--pcap", link, "--dataset", plant}, "--dataset and --pcap"},
        {{"run", "__XDL__init_upload", "--dataset", plant, "--device", link}, "--dataset and --device"},
        {{"upload", "--dataset", fresh, "--device", fresh_again}, "--dataset and --device"},
    };
    for (const shared_file& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.named);
        const program_result run = run_qrv410(c.arguments);
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_TRUE(run.err.find(std::string(c.named) + " name the same file") != std::string::npos) << run.err;
        EXPECT_EQ(tool_test::read_file(plant), content);
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
}

// qrv410 as another user than root where the tests run as root (root may write a read-only file).
program_result run_as_ordinary_user(const std::vector<std::string>& arguments, const std::string& folder) {
    const std::string prefix = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string out = folder + "/out", err = folder + "/err";
    const int raw = std::system((prefix + tool_test::qrv410_command(arguments) + " >" + tool_test::quoted(out) + " 2>" + tool_test::quoted(err) + " </dev/null").c_str());
    program_result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = tool_test::read_file(out);
    result.err = tool_test::read_file(err);
    return result;
}

// A run whose result goes into a file it cannot save stops before the device gets a command.
TEST(run_files, a_file_the_run_cannot_save_is_refused_before_the_device_gets_a_command) {
    scratch_dir dir;
    const std::string read_only = (dir / "read-only.json").string();
    const std::string device_file = (dir / "device.json").string();
    tool_test::write_file(read_only, "{\"tag\": \"KEEP\"}");
    ASSERT_EQ(run_qrv410({"device", "set", "tag", "DEVICE", "--device", device_file}).status, 0);
    const std::string device_content = tool_test::read_file(device_file);
    std::filesystem::permissions(read_only, std::filesystem::perms(0444));
    std::filesystem::permissions(device_file, std::filesystem::perms(0444));
    const std::vector<std::vector<std::string>> runs{
        {"download", "--dataset", read_only, "--json"},
        {"upload", "--dataset", read_only, "--json"},
        {"run", "Method_Preset", "--online", "1", "--dataset", read_only, "--json"},
        {"upload", "--device", device_file, "--json"},
        {"read", "tag", "--online", "1", "--device", device_file, "--json"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        const program_result run = run_as_ordinary_user(arguments, dir.path().string());
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_TRUE(run.err.find("not writable for this user") != std::string::npos) << run.err;
        // Nothing was done, so nothing is reported but the error.
        const ordered_json printed = ordered_json::parse(run.out);
        EXPECT_EQ(printed.size(), 1u) << run.out;
        EXPECT_EQ(printed["error"]["exit_status"], 2) << run.out;
    }
    EXPECT_EQ(tool_test::read_file(read_only), "{\"tag\": \"KEEP\"}");
    EXPECT_EQ(tool_test::read_file(device_file), device_content);
}

// A save that fails at the end (here a full disk, which no check foresees) still lets the run
// print its whole report, with the failure in it.
TEST(run_files, a_failed_final_save_keeps_the_report) {
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    const std::string old_content = R"({"message": ")" + std::string(2000, 'M') + "\"}";
    for (const bool as_json : {true, false}) {
        SCOPED_TRACE(as_json ? "JSON" : "text");
        tool_test::write_file(file, old_content);
        std::vector<std::string> arguments{"upload", "--dataset", file};
        if (as_json) arguments.push_back("--json");
        // Only qrv410 is limited: its report goes through a pipe to a file written by cat.
        const std::string command = "trap '' XFSZ; (ulimit -f 1; " + tool_test::qrv410_command(arguments) + " 2>" +
                                    tool_test::quoted((dir / "err").string()) + "; echo $? >" + tool_test::quoted((dir / "status").string()) +
                                    ") | cat >" + tool_test::quoted((dir / "out").string());
        ASSERT_EQ(std::system(("bash -c " + tool_test::quoted(command)).c_str()), 0);
        EXPECT_EQ(tool_test::read_file(dir / "status"), "1\n");
        const std::string out = tool_test::read_file(dir / "out");
        const std::string err = tool_test::read_file(dir / "err");
        EXPECT_NE(err.find("the upload's values were not saved: cannot write " + file + ": file too large"), std::string::npos) << err;
        if (as_json) {
            const ordered_json report = ordered_json::parse(out);
            EXPECT_FALSE(report["commands"].empty());
            EXPECT_TRUE(report["saved"].is_null());
            EXPECT_NE(report["failure"].get<std::string>().find("were not saved"), std::string::npos) << report["failure"];
        } else {
            EXPECT_NE(out.find("Upload: "), std::string::npos) << out;
            EXPECT_NE(out.find("Not saved: the upload's values were not saved"), std::string::npos) << out;
        }
        EXPECT_EQ(tool_test::read_file(file), old_content);
    }
}

// device serve ends normally on each signal that asks a process to end: it stops, keeps in the
// device file what a HART-IP client wrote meanwhile, says which signal stopped it and exits with 0.
class device_serve_signal : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(device_serve_signal, stops_the_server_and_saves_the_device) {
    const auto [number, name] = GetParam();
    scratch_dir dir;
    const std::string device_file = (dir / "device.json").string();
    const background_server served(dir, device_file);
    const std::regex ports("TCP port ([0-9]+)");
    std::smatch found;
    std::string printed;
    ASSERT_TRUE(served.printed(ports, found, printed)) << printed;
    const int pid = served.pid();
    {
        hart::hart_ip_link_options options;
        options.port = static_cast<std::uint16_t>(std::stoi(found[1].str()));
        hart::hart_ip_link link(options);
        const simulator::device factory;
        const auto written = link.transfer(hart::encode_request(factory.own_address(), 17, hart::pack_ascii(name, 32), 5));
        ASSERT_TRUE(written.reply);
    }

    // The pid is that of `timeout`, which hands the signal on to qrv410.
    ASSERT_EQ(kill(pid, number), 0);
    const std::optional<std::string> status = served.ended();
    ASSERT_TRUE(status) << "device serve did not stop";
    const std::string final_output = served.output();
    EXPECT_EQ(*status, "0\n") << final_output;
    EXPECT_NE(final_output.find(std::string("Stopped (") + name + "). Saved to"), std::string::npos) << final_output;
    EXPECT_EQ(nlohmann::json::parse(tool_test::read_file(device_file))["message"], name);
}

INSTANTIATE_TEST_SUITE_P(signals, device_serve_signal,
                         ::testing::Values(std::pair{SIGINT, "SIGINT"}, std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"},
                                           std::pair{SIGQUIT, "SIGQUIT"}),
                         [](const auto& info) { return std::string(info.param.second); });

}  // namespace
