// qrv410 device run as a program: the frames it sends and prints, a device kept in a file between
// runs, and what it refuses.
#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hart/values.h"
#include "simulator/device.h"
#include "tests/tool/program_run.h"

namespace {

using nlohmann::ordered_json;
using tool_test::parsed;
using tool_test::program_result;
using tool_test::run_qrv410;
using tool_test::scratch_dir;


// Hex that does not parse is recorded as a failure but does not end the test: the caller goes on
// with an empty byte string, so its own comparison then fails as well.
hart::bytes bytes_of(const ordered_json& hex) {
    auto bytes = hart::parse_hex(hex.get<std::string>());
    EXPECT_TRUE(bytes) << hex;
    return bytes.value_or(hart::bytes{});
}

TEST(device_command, send_prints_both_frames_as_hex_with_their_preambles) {
    // The data is the index 0x99 = 153, the byte 0xFB = 251 and the 2-byte value 0x0247 = 583. The
    // reply has to echo these four bytes behind its status bytes.
    const ordered_json sent = parsed(run_qrv410({"device", "send", "145", "99 FB 02 47", "--json"}));
    // A default-made device supplies the address expected in the frame, so the run without
    // --device has to talk to a device with that same address.
    const simulator::device factory;
    EXPECT_EQ(bytes_of(sent["request"]), hart::encode_request(factory.own_address(), 145, hart::bytes{153, 251, 0x02, 0x47}, 5));
    const hart::bytes reply_bytes = bytes_of(sent["reply"]);
    auto reply = hart::read_reply(reply_bytes);
    // read_reply returns a variant. The check has to end the test on another alternative, since
    // std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<hart::reply>(reply)) << sent["reply"];
    EXPECT_EQ(std::get<hart::reply>(reply).frame.preambles, 5);
    EXPECT_EQ(std::get<hart::reply>(reply).data, (hart::bytes{153, 251, 0x02, 0x47}));
    EXPECT_EQ(sent["response_code"], 0);
    EXPECT_EQ(sent["device_status"], hart::status_cold_start);
    // Times are counted in characters of 11 bits at 1200 bit/s, that is 1.2 bits per millisecond.
    // The request takes 5 preambles, delimiter, 5 address bytes, command, byte count, 4 data bytes
    // and check byte = 18. The reply has two status bytes more = 20. With the 2 characters between
    // them this is 40 * 11 / 1.2, about 366.7 ms.
    EXPECT_DOUBLE_EQ(sent["wire_time_ms"].get<double>(), static_cast<double>(18 + 2 + 20) * 11 / 1.2);

    // By polling address, for command 0; the text form names every field of both frames.
    const program_result text = run_qrv410({"device", "send", "0", "--short"});
    // Short frames have one address byte instead of five. The request is 10 characters, the reply
    // with 2 status and 12 data bytes is 24, and 2 lie between them: 36 * 11 / 1.2 = 330.0 ms, the
    // last text looked for below.
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* line : {"  FF FF FF FF FF  preambles: 5", "  02              delimiter: master to device, short address",
                             "  80              address: primary master, polling address 0", "  00              command: 0",
                             "delimiter: device to master, short address", "response code: 0", "device status: cold start",
                             "FE 9E D4 05 05 02 01 08 00 01 86 A1  data: 12 bytes", "check byte: longitudinal parity, right",
                             "Wire time of the exchange: 330.0 ms"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
}

TEST(device_command, a_device_file_keeps_the_device_between_runs) {
    scratch_dir dir;
    const std::string file = (dir / "device.json").string();
    // The file does not exist yet; this first set creates it, and the runs below start from what
    // it holds.
    ASSERT_EQ(parsed(run_qrv410({"device", "set", "process_input", "150", "--device", file, "--json"}))["saved"], file);
    // A write through a frame, and the cold start it reported, stay in the file.
    const ordered_json written = parsed(run_qrv410({"device", "send", "17", hart::hex_text(hart::pack_ascii("KEPT", 32)),
                                                    "--device", file, "--json"}));
    // Command 17 carries the message as packed ASCII, four characters in three bytes, so the text
    // is padded to 32 characters and goes out as 24 bytes.
    EXPECT_EQ(written["response_code"], 0);
    const ordered_json shown = parsed(run_qrv410({"device", "show", "--device", file, "--json"}));
    EXPECT_EQ(shown["state"]["message"], "KEPT");
    // The reply to the send above carried the cold start bit and so used it up. A 0 here shows
    // that the device was saved after it had answered, not before.
    EXPECT_EQ(shown["state"]["cold_start"], 0);
    EXPECT_EQ(shown["state"]["configuration_changed"], 1);
    // The process input of 150 set at the start drives the current past the 20 mA end of the loop
    // range, to 20.5, and brings up diagnostic 202. Both are worked out from the state by show,
    // which reports them apart from it.
    EXPECT_EQ(shown["derived"]["output_current"], 20.5);
    EXPECT_EQ(shown["derived"]["diagnostic_code"], 202);
    // The file is a JSON object of the device's fields.
    const ordered_json stored = ordered_json::parse(tool_test::read_file(file));
    EXPECT_EQ(stored["message"], "KEPT");
    // The value was typed as text on the command line; it has to be stored as a JSON number, since
    // a string would not compare equal to 150.0.
    EXPECT_EQ(stored["process_input"], 150.0);

    // A device that has stopped answering: no reply, and the master waits out the time-out.
    ASSERT_EQ(run_qrv410({"device", "set", "fault_answers_left", "0", "--device", file}).status, 0);
    // The count of answers left comes from the file, so the silence set by the run before reaches
    // this one.
    const ordered_json silent = parsed(run_qrv410({"device", "send", "1", "--device", file, "--json"}));
    EXPECT_TRUE(silent["reply"].is_null());
    // A long-address request without data is 14 characters. No reply follows, so the 2 characters
    // of gap and the reply give way to a time-out of 28: 42 * 11 / 1.2 = 385 ms.
    EXPECT_DOUBLE_EQ(silent["wire_time_ms"].get<double>(), static_cast<double>(14 + 28) * 11 / 1.2);
}

TEST(device_command, refuses_what_it_cannot_take_with_a_usage_status) {
    scratch_dir dir;
    // Each file fails at a different stage: a name the device does not have, a known field of the
    // wrong type, and JSON that breaks off. The folder below is a path that exists but cannot be
    // read as a file.
    tool_test::write_file(dir / "unknown.json", "{\"sensor\": 3}");
    tool_test::write_file(dir / "wrong.json", "{\"tag\": 5}");
    tool_test::write_file(dir / "broken.json", "{\"tag\": ");
    std::filesystem::create_directory(dir / "folder");
    struct case_ {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The numbers sit next to their limits: sensor type 23 is one past 22, command 256 is one more
    // than a byte holds, and a lone hex digit is half a byte. --short is an option of send, as the
    // first test uses it, so it has to be refused after show and also where no action is given.
    const case_ cases[] = {
        {{"device", "set", "nothing", "1"}, "\"nothing\" is no field of the simulated device"},
        {{"device", "set", "sensor_type", "23"}, "sensor_type takes a whole number from 0 to 22"},
        {{"device", "set", "sensor_type", "3.5"}, "\"3.5\" is no whole number"},
        {{"device", "set", "bias", "x"}, "\"x\" is no number"},
        {{"device", "set", "tag", "TOO LONG TAG"}, "tag takes at most 8 characters"},
        {{"device", "set", "tag"}, "qrv410: VALUE is required"},
        {{"device", "send", "256"}, "\"256\" is no command number"},
        {{"device", "send", "1", "0"}, "\"0\" is no hex data"},
        {{"device", "send"}, "qrv410: COMMAND is required"},
        {{"device", "reset"}, "\"reset\" is no action of device"},
        {{"device", "show", "--short"}, "qrv410: The following argument was not expected: --short"},
        {{"device", "--short"}, "qrv410: --short is no option of device"},
        {{"device", "show", "--device", (dir / "unknown.json").string()}, "\"sensor\" is no field of the simulated device"},
        {{"device", "show", "--device", (dir / "wrong.json").string()}, "\"tag\" takes a text"},
        {{"device", "show", "--device", (dir / "broken.json").string()}, "broken.json"},
        {{"device", "show", "--device", (dir / "folder").string()}, "folder"},
    };
    for (const case_& c : cases) {
        const program_result result = run_qrv410(c.arguments);
        // Status 2 stands for a usage error. The message is looked for as a part of the error
        // text, so a case may give just the piece that identifies the refusal, such as the name of
        // the broken file.
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// Values beyond what the device holds are refused where they enter it: typed, in --device-set and
// in a device file; so are counts of PDUs that do not fit.
TEST(device_command, refuses_values_beyond_what_the_device_holds_with_a_usage_status) {
    scratch_dir dir;
    // Writes the file and returns its path in one step, so that the table below can create a
    // device file inside its argument list. The files therefore exist before the first case is
    // run.
    auto file_holding = [&](const std::string& name, const std::string& content) {
        tool_test::write_file(dir / name, content);
        return (dir / name).string();
    };
    struct case_ {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The values probe different limits. -3.5e38 fits a double but lies just beyond the 4-byte
    // float, while 1e400 is too large for a double as well and gets a message of its own. 9991 is
    // one past the highest lock code, 32768 one past a signed 16-bit number, and
    // 18446744073709551616 is 2^64, one past an unsigned 64-bit count. In a device file the names
    // of NaN and the infinities are matched exactly, so "nan" is refused there although it may be
    // typed.
    const case_ cases[] = {
        {{"device", "set", "max_indicator", "1e308"}, "max_indicator takes numbers within the range of a 4-byte float (-3.4028235e+38 to 3.4028235e+38)"},
        {{"device", "set", "bias", "-3.5e38"}, "bias takes numbers within the range of a 4-byte float"},
        {{"device", "set", "bias", "1e400"}, "\"1e400\" is beyond the range of a 4-byte float (bias)"},
        {{"device", "set", "bias", "INF"}, "\"INF\" is no number (bias)"},
        {{"device", "set", "security_locking", "32768"}, "security_locking takes a whole number from 0 to 9990"},
        {{"run", "__XDL__init_download", "--online", "1", "--device-set", "security_locking=9991"},
         "security_locking takes a whole number from 0 to 9990"},
        {{"upload", "--device-set", "max_indicator=1e308"}, "max_indicator takes numbers within the range of a 4-byte float"},
        {{"device", "show", "--device", file_holding("huge.json", R"({"max_indicator": 1e308})")},
         "\"max_indicator\" takes numbers within the range of a 4-byte float"},
        {{"device", "show", "--device", file_holding("lock.json", R"({"security_locking": 32768})")},
         "\"security_locking\" takes a whole number from 0 to 9990"},
        {{"device", "show", "--device", file_holding("text.json", R"({"max_indicator": "12"})")},
         "\"max_indicator\" takes a number, or NaN, Infinity or -Infinity by name"},
        {{"device", "show", "--device", file_holding("lower.json", R"({"max_indicator": "nan"})")},
         "\"max_indicator\" takes a number, or NaN, Infinity or -Infinity by name"},
        {{"device", "serve", "--port", "0", "--silent-after", "-1"}, "--silent-after: \"-1\" is no number of token-passing PDUs"},
        {{"device", "serve", "--port", "0", "--silent-after", "18446744073709551616"},
         "--silent-after: \"18446744073709551616\" is no number of token-passing PDUs"},
    };
    for (const case_& c : cases) {
        const program_result result = run_qrv410(c.arguments);
        // The output is added to the failure text because a value that was wrongly accepted leaves
        // its trace there and not in the error text.
        EXPECT_EQ(result.status, 2) << c.message << "\n" << result.out;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// A transmitter with a broken sensor: its number fields take NaN and the infinities by name, and
// show them by name, JSON as strings (so it stays JSON); the device sends them on the wire.
TEST(device_command, takes_nan_and_infinities_by_name_and_shows_them_by_name) {
    // Pairs what is typed with the one spelling shown for it: several typed forms, such as "inf"
    // and "Infinity", lead to the same name.
    struct case_ {
        const char* typed;
        const char* shown;
    };
    for (const case_& c : {case_{"nan", "NaN"}, case_{"NaN", "NaN"}, case_{"inf", "Infinity"}, case_{"Infinity", "Infinity"},
                           case_{"-inf", "-Infinity"}, case_{"-Infinity", "-Infinity"}}) {
        const ordered_json set = parsed(run_qrv410({"device", "set", "max_indicator", c.typed, "--json"}));
        // JSON has no literal for NaN or infinity, so the value has to arrive as a string; as a
        // bare word it would not even parse.
        EXPECT_EQ(set["value"], c.shown) << c.typed;
        const program_result text = run_qrv410({"device", "set", "process_input", c.typed});
        EXPECT_EQ(text.status, 0) << text.err;
        // The text before the name and the line break after it pin the whole value, so a lost
        // minus sign or a trailing unit would fail.
        EXPECT_NE(text.out.find(std::string("process_input set to ") + c.shown + "\n"), std::string::npos) << text.out;
    }

    // A device file names them; show prints them and what follows from them.
    scratch_dir dir;
    const std::string file = (dir / "broken.json").string();
    tool_test::write_file(file, R"({"process_input": "NaN", "max_indicator": "Infinity", "min_indicator": "-Infinity"})");
    const ordered_json shown = parsed(run_qrv410({"device", "show", "--device", file, "--json"}));
    EXPECT_EQ(shown["state"]["process_input"], "NaN");
    EXPECT_EQ(shown["state"]["max_indicator"], "Infinity");
    EXPECT_EQ(shown["state"]["min_indicator"], "-Infinity");
    // The measured temperature is derived from the process input, and NaN carries through
    // arithmetic, so it has to come out as NaN and not as some ordinary number.
    EXPECT_EQ(shown["derived"]["measured_temp"], "NaN");
    const program_result text = run_qrv410({"device", "show", "--device", file});
    EXPECT_NE(text.out.find("process_input"), std::string::npos);
    // The pattern leaves the width of the column open but ties the value to its name and to the
    // end of the line.
    EXPECT_TRUE(std::regex_search(text.out, std::regex("max_indicator +Infinity\n"))) << text.out;

    // On the wire, as an upload reads the maximum indicator (command 144, parameter 148 = 0x94, in
    // degC = 0x20): the "not available" NaN.
    const ordered_json upload = parsed(run_qrv410({"upload", "--device-set", "max_indicator=nan", "--json"}));
    // An upload sends command 144 more than once if it reads several parameters, so the flag
    // gathers over the exchanges: one reply with these bytes is enough. A reply can be null where
    // the device stayed silent, which is why is_string is tested before get, which would throw on
    // null.
    bool sent = false;
    for (const ordered_json& exchange : upload["commands"])
        if (exchange["number"] == 144 && exchange["reply"].is_string())
            sent = sent || exchange["reply"].get<std::string>().find("94 20 7F A0 00 00") != std::string::npos;
    EXPECT_TRUE(sent) << upload["commands"];
}

// The device file keeps NaN and the infinities as the strings "NaN", "Infinity" and "-Infinity"
// and reads them back as those numbers.
TEST(device_command, a_device_file_keeps_nan_and_infinities_by_name) {
    scratch_dir dir;
    const std::string file = (dir / "device.json").string();
    const program_result set_nan = run_qrv410({"device", "set", "max_indicator", "nan", "--device", file});
    ASSERT_EQ(set_nan.status, 0) << set_nan.err;
    // This run loads the NaN that the first one stored and writes the file again, so the checks
    // below also show that a value by name survives being read and rewritten by a later run.
    const program_result set_infinity = run_qrv410({"device", "set", "min_indicator", "-inf", "--device", file});
    ASSERT_EQ(set_infinity.status, 0) << set_infinity.err;
    // The parser throws on a bare NaN or Infinity, so reading the file at all already proves that
    // it stayed JSON.
    const ordered_json stored = ordered_json::parse(tool_test::read_file(file));
    EXPECT_EQ(stored["max_indicator"], "NaN");
    EXPECT_EQ(stored["min_indicator"], "-Infinity");
    const ordered_json shown = parsed(run_qrv410({"device", "show", "--device", file, "--json"}));
    EXPECT_EQ(shown["state"]["max_indicator"], "NaN");
    EXPECT_EQ(shown["state"]["min_indicator"], "-Infinity");
    // A frame sent to the device from the file reads the value back as the "not available" NaN.
    const ordered_json indicator = parsed(run_qrv410({"device", "send", "144", "94", "--device", file, "--json"}));
    // The data is listed without the two status bytes: index 0x94 = 148, unit 0x20, then the
    // float. 7F A0 00 00 has all exponent bits set and a fraction other than zero, which makes it
    // a NaN.
    EXPECT_EQ(indicator["data"], "94 20 7F A0 00 00");
}

}  // namespace
