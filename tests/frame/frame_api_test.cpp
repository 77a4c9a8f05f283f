// The browser frame's API as the page uses it, over HTTP on loopback with the web server
// library's own client: the menu tree with its editors, edits with the device's rules and what
// they change, and the refusals that keep other sites and other users out.
#include <filesystem>
#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "refhost/loaded_module.h"
#include "simulator/device.h"
#include "simulator/serial_server.h"
#include "tests/tool/program_run.h"
#include "tools/frame/frame_server.h"

namespace {

using nlohmann::json;

// Runs a real frame server on a thread of the test process and checks the JSON, statuses and files
// that come back. The fixture builds a scratch directory, a server and a client for a test; its
// get, post and edit helpers add the token and check the status, and device() reads the simulated
// device's file. Transfers tell their progress through the event stream, so a test opens an
// event_listener first, then posts the request, then waits in until_done(). The modem test at the
// end builds the same parts by hand.
std::string module_path() { return (std::filesystem::path(QRV410_PROGRAM).parent_path() / refhost::module_file_name()).string(); }

// A frame on any free port of the loopback address, over a data set file and a simulated device
// of its own that takes `turnaround` to answer each request.
class frame_fixture : public testing::Test {
protected:
    // Relies on the declared order of the members: dir_ must exist before options() and
    // device_file() form paths in it, and server_ before the thread runs it. Port 0 lets the
    // system choose a free port, so the client has to ask the built server for it.
    explicit frame_fixture(std::chrono::milliseconds turnaround)
        : server_(options(), {device_file(), {}, {}, turnaround}, {"127.0.0.1", 0, 4096}), serving_([this] { server_.run(); }),
          client_("127.0.0.1", server_.port()) {}
    // stop() has to come first, since it is what lets run() return on the serving thread.
    // Destroying serving_ without the join would end the program.
    ~frame_fixture() override {
        server_.stop();
        serving_.join();
    }

    // Called while server_ is still being built, so it may use dir_ but no later member.
    host_operations::common_options options() {
        host_operations::common_options common;
        common.module_path = module_path();
        common.dataset = data_set_file();
        return common;
    }
    std::string data_set_file() const { return (dir_ / "data_set.json").string(); }
    std::string device_file() const { return (dir_ / "device.json").string(); }
    // "/api/menu" becomes "/api/menu?token=...", while "/api/menu?name=x", which has a query
    // already, becomes "/api/menu?name=x&token=...".
    std::string with_token(const std::string& path) const { return path + (path.find('?') == std::string::npos ? "?" : "&") + "token=" + server_.token(); }

    // A wrong status is reported but the body is still parsed, so a refusal's JSON can be checked
    // too. No answer gives a JSON null, and a body that is not JSON makes parse throw.
    json get(const std::string& path, int status = 200) {
        httplib::Result result = client_.Get(with_token(path));
        EXPECT_TRUE(result) << path;
        if (!result) return nullptr;
        EXPECT_EQ(result->status, status) << path << ": " << result->body;
        return json::parse(result->body);
    }
    json post(const std::string& path, const std::string& body, int status = 200) {
        httplib::Result result = client_.Post(with_token(path), body, "application/json");
        EXPECT_TRUE(result) << path;
        if (!result) return nullptr;
        EXPECT_EQ(result->status, status) << path << " " << body << ": " << result->body;
        return json::parse(result->body);
    }
    // The value travels as text even for a number, as in edit("sensor_type", "2"); dump() escapes
    // what needs it.
    json edit(const std::string& name, const std::string& value, int status = 200) {
        return post("/api/edit", json{{"name", name}, {"value", value}}.dump(), status);
    }

    // The entry of `name` in a menu tree, at any depth.
    static json entry(const json& menu, const std::string& name) {
        // Searches depth first in menu order, so the first match wins. value() covers entries
        // without a name and contains() those without a submenu, because [] on a const object must
        // not be given an absent key. An unknown name ends as a JSON null.
        for (const json& item : menu["entries"]) {
            if (item.value("name", "") == name) return item;
            if (item.contains("entries"))
                if (json found = entry(item, name); !found.is_null()) return found;
        }
        return nullptr;
    }
    static std::vector<std::string> entry_texts(const json& variable) {
        std::vector<std::string> texts;
        for (const json& option : variable["editor"]["type"]["enums"]) texts.push_back(option["description"].get<std::string>());
        return texts;
    }

    // The events from now on, collected on a thread of their own until an event of type `until`
    // came; `on_event` sees each as it comes.
    class event_listener {
    public:
        // The Get of an event stream does not return while the stream stays open, so it has a
        // thread of its own, started in the body once the members it uses exist. `on_event` runs
        // on that thread and must not touch what the test thread is using.
        event_listener(frame_fixture& frame, std::function<void(const std::string& type, const json& data)> on_event = {}, std::string until = "done")
            : client_("127.0.0.1", frame.server_.port()), on_event_(std::move(on_event)), until_(std::move(until)) {
            const std::string path = frame.with_token("/api/events");
            listening_ = std::thread([this, path] {
                client_.Get(path, [this](const char* data, std::size_t size) {
                    buffer_.append(data, size);
                    // Data arrives cut at arbitrary points, so text is gathered until a blank line
                    // ends an event, and the rest waits for the next piece. The erase is the
                    // loop's step so that `continue` also drops the block it skips.
                    for (std::size_t end; (end = buffer_.find("\n\n")) != std::string::npos; buffer_.erase(0, end + 2)) {
                        const std::string block = buffer_.substr(0, end);
                        std::string type, payload;
                        for (std::size_t at = 0; at < block.size();) {
                            // The last line of a block has no newline, so min turns npos into the
                            // block's end. In a block of "event: done" and "data: {}" the lines
                            // span 0 to 11 and 12 to 20, and `at` = 21 ends the loop.
                            const std::size_t line_end = std::min(block.find('\n', at), block.size());
                            const std::string line = block.substr(at, line_end - at);
                            if (line.starts_with("event: ")) type = line.substr(7);
                            // A second data line would replace the first, so an event's JSON has
                            // to stand on one line.
                            if (line.starts_with("data: ")) payload = line.substr(6);
                            at = line_end + 1;
                        }
                        // A block without an event name, such as a stream comment, must be passed
                        // over before the parse, which would throw on an empty payload.
                        if (type.empty()) continue;
                        const json parsed = json::parse(payload);
                        {
                            std::lock_guard lock(mutex_);
                            events_.emplace_back(type, parsed);
                        }
                        // Called outside the lock, so a callback that makes a request of its own
                        // does not hold the mutex meanwhile.
                        if (on_event_) on_event_(type, parsed);
                        // False makes the client give up the Get, which ends the thread. The event
                        // is stored by then and so is the last one in events_.
                        if (type == until_) return false;
                    }
                    return true;
                });
            });
        }
        // Blocks until the awaited event came or the stream ended. A listener local to a test goes
        // before the fixture, so the server is still running here.
        ~event_listener() { listening_.join(); }
        // Waits for the "done" event (the listener's end), then answers every event seen.
        std::vector<std::pair<std::string, json>> until_done() {
            listening_.join();
            // The destructor joins again, and joining a std::thread that has no thread throws; an
            // empty one takes its place. events_ needs no lock now that its writer has ended.
            listening_ = std::thread([] {});
            return events_;
        }

    private:
        httplib::Client client_;
        std::function<void(const std::string&, const json&)> on_event_;
        std::string until_;
        std::string buffer_;
        std::mutex mutex_;
        std::vector<std::pair<std::string, json>> events_;
        std::thread listening_;
    };

    // Parses the file anew at each call, so a test sees what the device last saved.
    json device() const { return json::parse(tool_test::read_file(device_file())); }

    tool_test::scratch_dir dir_;
    frame::frame_server server_;
    std::thread serving_;
    httplib::Client client_;
};

class frame_api : public frame_fixture {
protected:
    frame_api() : frame_fixture(std::chrono::milliseconds(0)) {}
};

// The simulated device takes its time, so that a stop or a second request meets a transfer in
// progress.
class frame_online : public frame_fixture {
protected:
    // At 15 ms an answer, a transfer of 20 exchanges takes at least 300 ms, time enough for
    // another loopback request to arrive during it.
    frame_online() : frame_fixture(std::chrono::milliseconds(15)) {}
};

TEST_F(frame_api, the_menu_tree_carries_an_editor_for_each_variable) {
    const json root = get("/api/menu");
    EXPECT_EQ(root["name"], "root_menu_OFFLINE");
    const json calibration = get("/api/menu?name=calibration_menu");
    // The variable may lie in a submenu, hence the search. The ASSERT stops the test on a null, in
    // which the editor could not be looked up.
    const json sensor = entry(calibration, "sensor_type");
    ASSERT_FALSE(sensor.is_null()) << calibration.dump(1);
    EXPECT_EQ(sensor["editor"]["type"]["code"], 4) << "an enumeration";
    // The value comes as an object, {"I2": 3}, not as a bare number. The outer parentheses keep
    // the macro from splitting the braces at their comma.
    EXPECT_EQ(sensor["editor"]["stored"], (json{{"I2", 3}}));
    EXPECT_FALSE(entry_texts(sensor).empty());
    const json german = get("/api/menu?name=calibration_menu&lang=de");
    EXPECT_NE(german["label"], calibration["label"]) << "the menu's label in the chosen language";
    EXPECT_EQ(get("/api/menu?name=no_such_menu", 400)["error"], "there is no menu named \"no_such_menu\"");
    EXPECT_TRUE(get("/api/menu?lang=xx", 400)["error"].get<std::string>().starts_with("no language"));
    // One item's description, of any kind, as show --json gives it.
    EXPECT_EQ(get("/api/item?name=sensor_type")["type"]["code"], 4);
    EXPECT_EQ(get("/api/item?name=Method_ResetIndicators&kind=method")["name"], "Method_ResetIndicators");
    // The name exists, as the first request shows, but `kind` limits the search to menus.
    EXPECT_EQ(get("/api/item?name=sensor_type&kind=menu", 400)["error"], "there is no menu named \"sensor_type\"");
}

// sensor_type's post-edit actions and refresh relations change the unit's entries and the range
// limits; the edit is saved into the data set file and the next tree shows it.
TEST_F(frame_api, an_edit_of_the_sensor_type_changes_the_unit_entries_and_the_range_limits) {
    // Kept for comparison: the checks below ask that the texts and the limit differ, not that they
    // have fixed values.
    const json before = get("/api/menu?name=calibration_menu");
    const json answer = edit("sensor_type", "2");  // a resistance: ohm instead of the temperature units
    EXPECT_TRUE(answer["changed"].contains("matrix_20ma_value")) << answer.dump(1);
    EXPECT_EQ(answer["saved"], data_set_file());
    // Sent as the text "2", saved as the number 2.
    EXPECT_EQ(json::parse(tool_test::read_file(data_set_file()))["sensor_type"], 2);

    const json after = get("/api/menu?name=calibration_menu");
    EXPECT_EQ(entry(after, "sensor_type")["editor"]["stored"], (json{{"I2", 2}}));
    EXPECT_NE(entry_texts(entry(after, "measured_unit")), entry_texts(entry(before, "measured_unit"))) << "a resistance's unit";
    EXPECT_NE(entry(after, "matrix_20ma_value")["editor"]["type"]["max"], entry(before, "matrix_20ma_value")["editor"]["type"]["max"]);
}

TEST_F(frame_api, refused_edits_change_nothing) {
    const std::string before = tool_test::read_file(data_set_file());
    struct refusal {
        const char* name;
        const char* value;
        const char* says;
    };
    // These are well-formed requests that the data's rules forbid, so they get 422 and not 400.
    // Among them are a number outside the enumeration and a text of 19 characters for the tag.
    // `says` is a fragment looked for in the refusal.
    for (const refusal& r : {refusal{"matrix_20ma_value", "99999", "above its upper limit"}, refusal{"sensor_type", "999", "sensor_type"},
                             refusal{"measured_temp", "5", "measured_temp"}, refusal{"tag", "MUCH TOO LONG A TAG", "tag"},
                             refusal{"no_such_variable", "1", "no variable"}}) {
        SCOPED_TRACE(r.name);
        const json refused = edit(r.name, r.value, 422);
        EXPECT_NE(refused["refused"].get<std::string>().find(r.says), std::string::npos) << refused;
    }
    // Comparing the whole file would also show a change to some other variable.
    EXPECT_EQ(tool_test::read_file(data_set_file()), before);
}

TEST_F(frame_api, malformed_and_oversized_requests_get_their_status_and_change_nothing) {
    // Faults of form, answered 400: broken JSON, JSON that is no object, a missing value, and a
    // name that is a number.
    for (const char* body : {"{bad", "[1, 2]", "{\"name\": \"tag\"}", "{\"name\": 5, \"value\": \"X\"}"}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(post("/api/edit", body, 400)["error"].get<std::string>().empty());
    }
    // 8192 blanks are twice the 4096 that the fixture gives the server. client_ is used directly
    // because post() would parse the answer as JSON.
    httplib::Result big = client_.Post(with_token("/api/edit"), std::string(8192, ' '), "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    // The fixture writes no data set file, so one found here would mean that a request had been
    // saved.
    EXPECT_FALSE(std::filesystem::exists(data_set_file()));
}

// Without the run's token, with a Host that names another server (DNS rebinding), or from
// another site's page, nothing is answered.
TEST_F(frame_api, requests_without_the_token_or_from_elsewhere_are_refused) {
    struct attempt {
        const char* title;
        std::string path;
        httplib::Headers headers;
    };
    const std::string port = std::to_string(server_.port());
    // The last three cases carry the right token and fail on a header alone. "other port" has the
    // server's address but port 1, so the port must match too.
    for (const attempt& a : {attempt{"no token", "/api/settings", {}}, attempt{"wrong token", "/api/settings?token=0123", {}},
                             attempt{"page without token", "/", {}}, attempt{"rebinding", with_token("/api/settings"), {{"Host", "evil.example:" + port}}},
                             attempt{"other port", with_token("/api/settings"), {{"Host", "127.0.0.1:1"}}},
                             attempt{"other site", with_token("/api/settings"), {{"Origin", "http://evil.example"}}}}) {
        SCOPED_TRACE(a.title);
        httplib::Result result = client_.Get(a.path, a.headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403) << result->body;
        EXPECT_EQ(result->body.find("root_menu"), std::string::npos);
    }
    // The same for a request that changes data: token and body are good, and the foreign Origin
    // alone has to stop it before anything is saved.
    httplib::Result edit_elsewhere = client_.Post(with_token("/api/edit"), {{"Origin", "http://evil.example"}}, R"({"name": "tag", "value": "X"})", "application/json");
    ASSERT_TRUE(edit_elsewhere);
    EXPECT_EQ(edit_elsewhere->status, 403);
    EXPECT_FALSE(std::filesystem::exists(data_set_file()));

    // The page load with the token sets the cookie that the page's own requests carry.
    httplib::Result page = client_.Get(with_token("/"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    const std::string cookie = page->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    // Keeps the name and value: "a=b; HttpOnly" is cut to "a=b". The client stores no cookies, so
    // the pair is sent by hand as a browser would.
    const std::string pair = cookie.substr(0, cookie.find(';'));
    // The path has no token here; the cookie takes its place, together with the server's own
    // origin.
    httplib::Result with_cookie = client_.Get("/api/settings", {{"Cookie", pair}, {"Origin", "http://127.0.0.1:" + port}});
    ASSERT_TRUE(with_cookie);
    EXPECT_EQ(with_cookie->status, 200) << with_cookie->body;
    EXPECT_NE(page->body.find("/page/frame.js"), std::string::npos);
    httplib::Result script = client_.Get("/page/frame.js", {{"Cookie", pair}});
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_NE(script->get_header_value("Content-Type").find("javascript"), std::string::npos);
}

TEST_F(frame_api, a_method_run_answers_its_exchange_log) {
    // Known starting values, so that the checks on device() below can tell whether the method's
    // writes reached the device.
    tool_test::write_file(device_file(), R"({"min_indicator": -5.0, "max_indicator": 80.0})");
    const json run = post("/api/run", R"({"name": "Method_ResetIndicators"})");
    EXPECT_EQ(run["method"], "Method_ResetIndicators");
    EXPECT_TRUE(run["failure"].is_null()) << run["failure"];
    // With an empty log the loop below would pass without checking a command.
    ASSERT_FALSE(run["commands"].empty());
    for (const json& command : run["commands"]) EXPECT_EQ(command["number"], 145) << "the indicators written";
    EXPECT_NE(device()["min_indicator"], -5.0);
    EXPECT_NE(device()["max_indicator"], 80.0);
    EXPECT_NE(post("/api/run", R"({"name": "no_such_method"})", 422)["refused"].get<std::string>().find("no method"), std::string::npos);
}

TEST_F(frame_api, an_upload_tells_its_progress_in_order_and_saves_what_it_read) {
    // Opened before the transfer is requested, because the 202 answer tells just the start and the
    // rest comes as events.
    event_listener listener(*this);
    EXPECT_EQ(post("/api/transfer", R"({"kind": "upload"})", 202)["started"], "upload");
    const auto events = listener.until_done();
    std::size_t last_step = 0, total = 0;
    for (const auto& [type, data] : events) {
        if (type != "progress") continue;
        // From last_step 0 the steps must run 1, 2, 3 and on, without a gap or a repeat, and the
        // last must equal the total.
        EXPECT_EQ(data["step"].get<std::size_t>(), last_step + 1) << data;
        last_step = data["step"];
        total = data["total"];
    }
    EXPECT_GT(total, 2u);
    EXPECT_EQ(last_step, total);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().first, "done");
    EXPECT_TRUE(events.back().second["report"]["completed"].get<bool>()) << events.back().second;
    EXPECT_EQ(json::parse(tool_test::read_file(data_set_file()))["tag"], "QRV410  ");
    EXPECT_EQ(post("/api/transfer", R"({"kind": "sideways"})", 400)["error"], "no transfer \"sideways\"; upload or download");
}

// A stop half-way through a download's writes: the device is locked again with its own code and
// the data set file stays as it was.
TEST_F(frame_online, a_download_stopped_half_way_keeps_the_data_set_and_the_lock) {
    tool_test::write_file(device_file(), R"({"security_locking": 1234})");
    // The data set's locking value, 583, differs from the device's 1234, so the check at the end
    // can tell which of them the device holds.
    tool_test::write_file(data_set_file(), R"({"tag": "NEWTAG", "input_filter": 5.0, "XDLsingleStorage__security_locking_OFFLINE": 583})");
    const std::string before = tool_test::read_file(data_set_file());
    // The callback runs on the listener's thread while the test thread may still be using client_,
    // so the stop has its own client.
    httplib::Client stopper("127.0.0.1", server_.port());
    bool stop_sent = false;
    event_listener listener(*this, [&](const std::string& type, const json& data) {
        // Stops at the first step of the writing phase, with writes still to come. The flag keeps
        // a repeated event from sending a second stop.
        if (type == "progress" && data["phase"] == "writing" && data["step"] == 1 && !stop_sent) {
            stop_sent = true;
            httplib::Result stopped = stopper.Post(with_token("/api/stop"), "", "application/json");
            EXPECT_TRUE(stopped && stopped->status == 200);
        }
    });
    post("/api/transfer", R"({"kind": "download"})", 202);
    const auto events = listener.until_done();
    // Set on the listener's thread and readable here because until_done() joined it. Without a
    // stop, the checks below would judge a complete download.
    ASSERT_TRUE(stop_sent);
    // A stopped transfer ends with "done" as well, and its report tells of the stop.
    const json& report = events.back().second["report"];
    EXPECT_EQ(report["stopped"], true) << report.dump(1);
    EXPECT_NE(report["failure"].get<std::string>().find("the download was stopped after"), std::string::npos) << report["failure"];
    EXPECT_EQ(tool_test::read_file(data_set_file()), before);
    EXPECT_EQ(device()["security_locking"], 1234);
    EXPECT_NE(device()["tag"], "NEWTAG");
}

TEST_F(frame_online, a_second_operation_waits_for_the_first) {
    event_listener listener(*this);
    post("/api/transfer", R"({"kind": "upload"})", 202);
    // The upload was accepted with 202 and is still running, so a transfer and a method run both
    // meet 409.
    EXPECT_EQ(post("/api/transfer", R"({"kind": "download"})", 409)["error"], "an operation with the device is in progress; wait for it or stop it");
    post("/api/run", R"({"name": "Method_ResetIndicators"})", 409);
    listener.until_done();
    // The request refused above now succeeds, so the refusal was due to the upload and ended with
    // it.
    post("/api/run", R"({"name": "Method_ResetIndicators"})", 200);
}

// The live values are read through the device link, and a poll sooner than the last one's time
// on the wire is told when to come again.
TEST_F(frame_api, live_values_come_no_faster_than_the_link_carries_them) {
    const json live = get("/api/live");
    EXPECT_TRUE(live["values"].contains("measured_temp")) << live.dump(1);
    EXPECT_TRUE(live["values"].contains("configuration_changed")) << live.dump(1);
    EXPECT_TRUE(live["device_status"]["bits"].is_array()) << live.dump(1);
    // A HART character is 11 bits, about 9.2 ms at 1200 bit/s, so 100 ms is the time of some 11
    // bytes, a low bound for six variables.
    EXPECT_GT(live["next_after_ms"].get<double>(), 100.0) << "six variables on a 1200 bit/s loop";
    const json again = get("/api/live", 429);
    EXPECT_GT(again["retry_after_ms"].get<double>(), 0.0);
}

// Another tab learns of an edit through the event stream, with what it changed.
TEST_F(frame_api, an_edit_reaches_the_other_pages_as_an_event) {
    // No transfer runs here to send "done", so the listener has to end on "edited".
    event_listener other_tab(*this, {}, "edited");
    edit("input_filter", "4");
    const auto events = other_tab.until_done();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().second["name"], "input_filter");
    EXPECT_TRUE(events.back().second["changed"].contains("input_filter")) << events.back().second;
}

}  // namespace

namespace {

// The frame's connection through a HART modem: the simulated device served on a pseudo-terminal,
// read and changed by a method run from the page's API.
TEST(frame_serial, reads_and_runs_methods_through_a_modem_port) {
    tool_test::scratch_dir dir;
    simulator::device device;
    // Set before the serial server is built and can reach the device; later the state is read
    // under lock_device().
    device.state().min_indicator = -5.0;
    device.state().tag = "ON-LOOP";
    simulator::serial_server served(device);
    host_operations::common_options options;
    options.module_path = module_path();
    options.dataset = (dir / "data_set.json").string();
    options.online = 1;
    host_operations::device_choice reached;
    reached.network.serial = served.path();
    frame::frame_server server(options, reached, {"127.0.0.1", 0, 4096});
    std::thread serving([&] { server.run(); });
    httplib::Client client("127.0.0.1", server.port());
    // A fixed "?" will do, since the paths used here have no query.
    const auto post = [&](const std::string& path, const std::string& body) {
        httplib::Result result = client.Post(path + "?token=" + server.token(), body, "application/json");
        EXPECT_TRUE(result && result->status == 200) << path << ": " << (result ? result->body : "no answer");
        return result ? json::parse(result->body) : json(nullptr);
    };
    const json read = post("/api/read", R"({"names": ["tag"]})");
    EXPECT_EQ(read["serial"]["port"], served.path()) << read;
    // Searches the whole answer, so the check does not depend on where the value stands in it.
    EXPECT_TRUE(read.dump().find("ON-LOOP") != std::string::npos) << read;
    const json run = post("/api/run", R"({"name": "Method_ResetIndicators"})");
    EXPECT_TRUE(run["failure"].is_null()) << run["failure"];
    // With the server stopped and its thread joined, no request of the frame is under way when the
    // state is read.
    server.stop();
    serving.join();
    // The serial server lives until the end of the scope and may still use the device. Declared
    // after `served`, the lock is released before that server is destroyed.
    auto lock = served.lock_device();
    EXPECT_NE(device.state().min_indicator, -5.0);
}

}  // namespace
