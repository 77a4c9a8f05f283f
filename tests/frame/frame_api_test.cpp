// The browser frame's API as the page uses it, over HTTP on loopback with the web server
// library's own client: the menu tree with its editors, edits with the device's rules and what
// they change, and the refusals that keep other sites and other users out.
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "refhost/loaded_module.h"
#include "tests/tool/program_run.h"
#include "tools/frame/frame_server.h"

namespace {

using nlohmann::json;

std::string module_path() { return (std::filesystem::path(QRV410_PROGRAM).parent_path() / refhost::module_file_name()).string(); }

// A frame on any free port of the loopback address, over a data set file of its own.
class frame_api : public testing::Test {
protected:
    frame_api() : server_(options(), {"127.0.0.1", 0, 4096}), serving_([this] { server_.run(); }), client_("127.0.0.1", server_.port()) {}
    ~frame_api() override {
        server_.stop();
        serving_.join();
    }

    host_operations::common_options options() {
        host_operations::common_options common;
        common.module_path = module_path();
        common.dataset = data_set_file();
        return common;
    }
    std::string data_set_file() const { return (dir_ / "data_set.json").string(); }
    std::string with_token(const std::string& path) const { return path + (path.find('?') == std::string::npos ? "?" : "&") + "token=" + server_.token(); }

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
    json edit(const std::string& name, const std::string& value, int status = 200) {
        return post("/api/edit", json{{"name", name}, {"value", value}}.dump(), status);
    }

    // The entry of `name` in a menu tree, at any depth.
    static json entry(const json& menu, const std::string& name) {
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

    tool_test::scratch_dir dir_;
    frame::frame_server server_;
    std::thread serving_;
    httplib::Client client_;
};

TEST_F(frame_api, the_menu_tree_carries_an_editor_for_each_variable) {
    const json root = get("/api/menu");
    EXPECT_EQ(root["name"], "root_menu_OFFLINE");
    const json calibration = get("/api/menu?name=calibration_menu");
    const json sensor = entry(calibration, "sensor_type");
    ASSERT_FALSE(sensor.is_null()) << calibration.dump(1);
    EXPECT_EQ(sensor["editor"]["type"]["code"], 4) << "an enumeration";
    EXPECT_EQ(sensor["editor"]["stored"], (json{{"I2", 3}}));
    EXPECT_FALSE(entry_texts(sensor).empty());
    const json german = get("/api/menu?name=calibration_menu&lang=de");
    EXPECT_NE(german["label"], calibration["label"]) << "the menu's label in the chosen language";
    EXPECT_EQ(get("/api/menu?name=no_such_menu", 400)["error"], "there is no menu named \"no_such_menu\"");
    EXPECT_TRUE(get("/api/menu?lang=xx", 400)["error"].get<std::string>().starts_with("no language"));
}

// sensor_type's post-edit actions and refresh relations change the unit's entries and the range
// limits; the edit is saved into the data set file and the next tree shows it.
TEST_F(frame_api, an_edit_of_the_sensor_type_changes_the_unit_entries_and_the_range_limits) {
    const json before = get("/api/menu?name=calibration_menu");
    const json answer = edit("sensor_type", "2");  // a resistance: ohm instead of the temperature units
    EXPECT_TRUE(answer["changed"].contains("matrix_20ma_value")) << answer.dump(1);
    EXPECT_EQ(answer["saved"], data_set_file());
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
    for (const refusal& r : {refusal{"matrix_20ma_value", "99999", "above its upper limit"}, refusal{"sensor_type", "999", "sensor_type"},
                             refusal{"measured_temp", "5", "measured_temp"}, refusal{"tag", "MUCH TOO LONG A TAG", "tag"},
                             refusal{"no_such_variable", "1", "no variable"}}) {
        SCOPED_TRACE(r.name);
        const json refused = edit(r.name, r.value, 422);
        EXPECT_NE(refused["refused"].get<std::string>().find(r.says), std::string::npos) << refused;
    }
    EXPECT_EQ(tool_test::read_file(data_set_file()), before);
}

TEST_F(frame_api, malformed_and_oversized_requests_get_their_status_and_change_nothing) {
    for (const char* body : {"{bad", "[1, 2]", "{\"name\": \"tag\"}", "{\"name\": 5, \"value\": \"X\"}"}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(post("/api/edit", body, 400)["error"].get<std::string>().empty());
    }
    httplib::Result big = client_.Post(with_token("/api/edit"), std::string(8192, ' '), "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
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
    const std::string pair = cookie.substr(0, cookie.find(';'));
    httplib::Result with_cookie = client_.Get("/api/settings", {{"Cookie", pair}, {"Origin", "http://127.0.0.1:" + port}});
    ASSERT_TRUE(with_cookie);
    EXPECT_EQ(with_cookie->status, 200) << with_cookie->body;
    EXPECT_NE(page->body.find("/page/frame.js"), std::string::npos);
    httplib::Result script = client_.Get("/page/frame.js", {{"Cookie", pair}});
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_NE(script->get_header_value("Content-Type").find("javascript"), std::string::npos);
}

}  // namespace
