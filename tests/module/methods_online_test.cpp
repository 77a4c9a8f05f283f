// The methods through the module's exports against the simulated transmitter: a reference-host
// session on the factory data set, online, whose SendCommand reaches a simulated device over the
// in-process link. Each run is judged by the commands exchanged, the values committed to the data
// set and what the device holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "device/codes.h"
#include "hart/link.h"
#include "method_fixture.h"
#include "simulator/device.h"

namespace module_test {
namespace {

// The parts, each followed by a blank: a case's name in messages (built in a stream, not by adding
// texts, which GCC's optimiser warns about).
template <class... Parts>
std::string words(const Parts&... parts) {
    // The fold over the comma operator streams the parts from left to right, so words("mode", 1,
    // "sensor", 16) gives "mode 1 sensor 16 " with a blank at the end.
    std::ostringstream out;
    ((out << parts << ' '), ...);
    return out.str();
}

// A lock code other than the release code: the device or data set is locked.
constexpr long other_code = 4321;
// A value no method writes, to show that a variable was left as it was.
constexpr long untouched = 7;

// Joins the reference host to a simulated device that the test can set up and read directly, so
// one run can be checked from both ends: what the data set holds and what the device holds. Tests
// with several cases call start() for each case, which keeps one case's leftovers out of the next.
class online_methods : public method_test {
protected:
    // The base constructor has already loaded the factory data set and initialised the host.
    // Calling start with no changes puts the session online, so a test that never calls start()
    // itself still begins from the same state.
    online_methods() {
        host.connect(link);
        start({});
    }
    // The link and the device are members of this class and are destroyed before the base part
    // that holds the host, so the connection is dropped while both still exist.
    ~online_methods() override { host.disconnect(); }

    // The factory data set online with the given changes, the factory device, an empty log of
    // exchanges and no abort controls.
    void start(std::initializer_list<setting> values) {
        // The order matters: the factory set replaces everything, then the mode becomes 1, and the
        // caller's values come last. A case can therefore override the mode by listing
        // __XDL__OnlineMode itself, as the offline cases do.
        host.set_values(refhost::factory_data_set());
        set({{"__XDL__OnlineMode", 1L}});
        set(values);
        // The whole device state is replaced here, so a test must make its own changes to the
        // device after start(), or they are lost.
        device.state() = simulator::factory_state();
        host.methods().exchanges.clear();
        host.methods().abort_after_command.reset();
        host.methods().abort_methods.clear();
    }

    // The command of each SendCommand, in order (resends not repeated).
    std::vector<int> commands_sent() {
        // A command sent three times for want of an answer, with attempts 1, 2 and 3, appears here
        // once. A test that cares about resends reads the exchange log itself.
        std::vector<int> commands;
        for (const refhost::exchange_record& exchange : host.methods().exchanges)
            if (exchange.attempt == 1) commands.push_back(exchange.command);
        return commands;
    }

    // The response code of each reply that came, in order.
    std::vector<int> response_codes() {
        // Exchanges without a reply are skipped, so this list can be shorter than commands_sent().
        // A reply that can't be read as one gives -1, which keeps its place in the list and fails
        // the comparison with an expected code.
        std::vector<int> codes;
        for (const refhost::exchange_record& exchange : host.methods().exchanges) {
            if (!exchange.reply) continue;
            const auto read = hart::read_reply(*exchange.reply);
            const auto* reply = std::get_if<hart::reply>(&read);
            codes.push_back(reply ? reply->first_status : -1);
        }
        return codes;
    }

    // The device parameter number (first data byte) of each command 145 request, in order.
    std::vector<int> parameters_written() {
        // The request is decoded from the bytes that were sent, so the numbers show what reached
        // the link and not what the data set holds after the run. A request without data gives -1
        // and no byte is read from it.
        std::vector<int> numbers;
        for (const refhost::exchange_record& exchange : host.methods().exchanges) {
            if (exchange.command != 145 || exchange.attempt != 1) continue;
            const hart::read_frame request = hart::read(exchange.request);
            numbers.push_back(request.content.data.empty() ? -1 : request.content.data[0]);
        }
        return numbers;
    }

    // The actions of a variable (post-edit or post-read) as the module lists them, run in order.
    void run_actions(const char* variable, bool post_edit) {
        // A failed ASSERT here leaves this helper only and the calling test goes on, as GoogleTest
        // does in any void function. Errors thrown by the actions pass through to the caller,
        // which the overflow test relies on.
        refhost::item_object* item = host.find(variable, host::item_kind::variable);
        ASSERT_NE(item, nullptr) << variable;
        // The item is computed before its attributes are read, because the action lists are taken
        // from those attributes.
        host.compute(*item);
        const auto* attrs = item->as<refhost::DDVariable>();
        host.run_actions((post_edit ? attrs->post_edit_actions : attrs->post_read_actions)->get());
    }

    // Matches the whole text of a call, arguments included. The result is a long so that it
    // compares with the long fields of the case tables without mixing signed and unsigned.
    static long count(const std::vector<std::string>& calls, const std::string& call) {
        return static_cast<long>(std::count(calls.begin(), calls.end(), call));
    }

    // The device must stay declared before the link: members are initialised in order of
    // declaration and the link is built from the device. They are destroyed in reverse order, so
    // the link goes first.
    simulator::device device;
    hart::in_process_link link{device};
};

// ---- Upload framing

struct upload_case {
    const char* what;
    long device_type;
    long device_lock;
    std::vector<int> commands;
    long write_protect_offline;  // the data set's protection after the run
    long lock_offline;           // the data set's lock code after the run
    // Expected __XDL__abort_process: 0 when the upload may go on, 5 when the device is of another
    // type.
    long abort_reason;
};

// The runs show a fixed path: command 0 for the type, 15 for the lock state, and 144 for the code
// only if the device is unlocked. A wrong type ends the path after command 0 with reason 5,
// whether or not the device is locked.
TEST_F(online_methods, init_upload_takes_the_device_lock_into_the_data_set_only_from_an_unlocked_device_of_its_type) {
    const upload_case cases[] = {
        {"unlocked device: its code is read", device::device_type, device::release_code, {0, 15, 144}, 0, device::release_code, 0},
        {"locked device: its code is not read", device::device_type, other_code, {0, 15}, 1, untouched, 0},
        {"another device type: command 0 only", 213, device::release_code, {0}, untouched, untouched, 5},
        {"another device type, locked", 213, other_code, {0}, untouched, untouched, 5},
    };
    for (const upload_case& c : cases) {
        // The two offline values start at 7, so a variable that was not written differs from one
        // that was set to 0 or 1. In the locked case the code must still be 7 at the end, which
        // shows that neither the 99 in security_locking nor the device's 4321 was copied.
        start({{"XDLsingleStorage__security_locking_OFFLINE", untouched}, {"__XDLsingleStorage_write_protect_offline", untouched},
               {"security_locking", 99L}});
        device.state().device_type = c.device_type;
        device.state().security_locking = c.device_lock;
        const std::vector<std::string> calls = service_calls(run("__XDL__init_upload"));
        EXPECT_EQ(commands_sent(), c.commands) << c.what;
        // number() returns an optional, and an empty one is unequal to every number. A value
        // missing from the data set therefore fails the check instead of passing as 0.
        EXPECT_EQ(number("__XDLsingleStorage_write_protect_offline"), c.write_protect_offline) << c.what;
        EXPECT_EQ(number("XDLsingleStorage__security_locking_OFFLINE"), c.lock_offline) << c.what;
        EXPECT_EQ(number("__XDL__abort_process"), c.abort_reason) << c.what;
        // The type from the reply to command 0 is kept even when it is refused: after the run with
        // device type 213 the data set holds 213.
        EXPECT_EQ(number("device_type"), c.device_type) << c.what;
        EXPECT_EQ(count(calls, "SaveValues()"), 2) << c.what;  // after command 0, and at the end
        EXPECT_EQ(device.state().security_locking, c.device_lock) << c.what;
    }
}

// ---- Download framing

struct init_download_case {
    const char* what;
    long device_type;
    long device_lock;
    long data_set_lock;
    std::vector<int> commands;
    long abort_reason;
    // What the device itself holds at the end. It differs from device_lock in one case, where the
    // run replaces 4321 by the release code.
    long device_lock_after;
    long device_was_locked;  // __XDLsingleStorage_DeviceWasLockedBeforeDownload after the run
    long data_set_was_locked;
    long backup;             // backup_security_locking after the run
    // Expected number of SaveValues() calls: one on most paths, and a second when both sides are
    // locked and reason 2 is recorded.
    long saves;
};

// Take the locked device with an unlocked data set: 0 and 15 check type and lock state, 144 reads
// the code 4321, which ends up in backup_security_locking, 145 writes the release code, and the
// second 15 reads the lock state again. With both sides locked there is no 144 or 145, so the
// device keeps 4321 and the reason is 2.
TEST_F(online_methods, init_download_unlocks_a_locked_device_only_for_an_unlocked_data_set_and_stops_on_another_device_type) {
    const long release = device::release_code;
    const init_download_case cases[] = {
        {"both unlocked", device::device_type, release, release, {0, 15, 15}, 0, release, 0, 0, untouched, 1},
        {"data set locked", device::device_type, release, other_code, {0, 15, 15}, 0, release, 0, 1, untouched, 1},
        {"device locked, data set unlocked", device::device_type, other_code, release, {0, 15, 144, 145, 15}, 0, release, 1, 0, other_code, 1},
        {"both locked: reason 2", device::device_type, other_code, 1234, {0, 15, 15}, 2, other_code, 1, 1, untouched, 2},
        // Another device type: nothing after command 0, so no lock code reaches a device where
        // command 145 means something else, and the reason stays 5 although that device is locked.
        {"another device type", 213, release, release, {0}, 5, release, untouched, untouched, untouched, 1},
        {"another device type, locked", 100, other_code, release, {0}, 5, other_code, untouched, untouched, untouched, 1},
    };
    for (const init_download_case& c : cases) {
        // The backup and both flags start at 7, since 0 and 1 are real results for the flags.
        // After a wrong device type all three must still be 7, so the run stopped before it
        // recorded any lock state.
        start({{"XDLsingleStorage__security_locking_OFFLINE", c.data_set_lock}, {"backup_security_locking", untouched},
               {"__XDLsingleStorage_DeviceWasLockedBeforeDownload", untouched}, {"__XDLsingleStorage_DTMWasLockedBeforeDownload", untouched}});
        device.state().device_type = c.device_type;
        device.state().security_locking = c.device_lock;
        const std::vector<std::string> calls = service_calls(run("__XDL__init_download"));
        EXPECT_EQ(commands_sent(), c.commands) << c.what;
        EXPECT_EQ(number("__XDL__abort_process"), c.abort_reason) << c.what;
        EXPECT_EQ(device.state().security_locking, c.device_lock_after) << c.what;
        EXPECT_EQ(number("__XDLsingleStorage_DeviceWasLockedBeforeDownload"), c.device_was_locked) << c.what;
        EXPECT_EQ(number("__XDLsingleStorage_DTMWasLockedBeforeDownload"), c.data_set_was_locked) << c.what;
        EXPECT_EQ(number("backup_security_locking"), c.backup) << c.what;
        EXPECT_EQ(count(calls, "SaveValues()"), c.saves) << c.what;
    }
}

TEST_F(online_methods, init_download_on_another_device_type_sends_command_0_and_saves_reason_5_once) {
    // The braces around long make both elements the same type, which a braced list in a
    // range-based for needs for its type to be deduced.
    for (long device_lock : {long{device::release_code}, other_code}) {
        start({});
        device.state().device_type = 213;
        device.state().security_locking = device_lock;
        // The whole call sequence is compared and not just a count, so an extra read, put or save
        // fails the test. It is the same for both lock codes, so the lock plays no part on this
        // path.
        EXPECT_EQ(service_calls(run("__XDL__init_download")),
                  (std::vector<std::string>{"SetCommStatusReaction(255, 0)", "SetResponseCodeReaction(0)", "SetDeviceStatusReaction(255, 0)",
                                            "GetIntegerValue(__XDL__OnlineMode)", "SendCommand(0)", "AbortRequested()",
                                            "GetIntegerValue(device_type)", "PutIntegerValue(__XDL__abort_process, 5)", "SaveValues()"}))
            << device_lock;
    }
}

// Runs the two framing methods one after the other on the same data set. The lock flags and the
// backup that the first leaves are what the second works from, so start() must not be called
// between them.
TEST_F(online_methods, a_download_between_init_and_post_leaves_a_locked_device_locked_with_its_own_code) {
    start({{"XDLsingleStorage__security_locking_OFFLINE", long{device::release_code}}});
    device.state().security_locking = other_code;

    run("__XDL__init_download");
    EXPECT_EQ(device.state().security_locking, device::release_code);
    EXPECT_EQ(number("__XDL__abort_process"), 0);

    // The download itself: the unlocked device takes a write.
    device.state().last_diagnostic_code = 12;
    run("ST_Method_ResetLastDiagnostic");
    EXPECT_EQ(device.state().last_diagnostic_code, 0);

    // The log still holds the exchanges of the first two runs. Clearing it leaves just those of
    // __XDL__post_download for the two lists below.
    host.methods().exchanges.clear();
    run("__XDL__post_download");
    EXPECT_EQ(commands_sent(), (std::vector<int>{145, 15}));
    EXPECT_EQ(response_codes(), (std::vector<int>{0, 0}));
    EXPECT_EQ(device.state().security_locking, other_code);
    // The data set began with the release code but ends with 4321: the backup goes back into the
    // device and into the data set too, so both hold the same code after the download.
    EXPECT_EQ(number("XDLsingleStorage__security_locking_OFFLINE"), other_code);
    EXPECT_EQ(number("__XDLsingleStorage_write_protect_offline"), 1);
    EXPECT_EQ(number("__XDLsingleStorage_DownloadActive"), 0);
}

struct post_download_case {
    const char* what;
    // The flags as __XDL__init_download would leave them, set directly so that all four
    // combinations can be tried without running it.
    long device_was_locked, data_set_was_locked;
    long device_lock, data_set_lock, backup;
    std::vector<int> commands;
    long device_lock_after;
    long data_set_lock_after;
    long write_protect_offline;
};

// The flags decide whether a code is written: if exactly one side was locked before the download,
// command 145 locks the device again; if both or neither were, only the lock state is read with
// 15. The expected protection follows the device's final code, so it is 1 for 1234 or 4321 and 0
// for the release code.
TEST_F(online_methods, post_download_locks_the_device_again_by_the_lock_state_the_download_began_with) {
    const long release = device::release_code;
    const post_download_case cases[] = {
        // The data set's code goes into the device; the data set then takes the backup as it is.
        {"device unlocked, data set locked", 0, 1, release, 1234, untouched, {145, 15}, 1234, untouched, 1},
        {"device locked, data set unlocked", 1, 0, release, release, other_code, {145, 15}, other_code, other_code, 1},
        {"both unlocked", 0, 0, release, release, other_code, {15}, release, release, 0},
        {"both locked", 1, 1, other_code, 1234, untouched, {15}, other_code, 1234, 1},
    };
    for (const post_download_case& c : cases) {
        start({{"__XDLsingleStorage_DeviceWasLockedBeforeDownload", c.device_was_locked},
               {"__XDLsingleStorage_DTMWasLockedBeforeDownload", c.data_set_was_locked},
               {"XDLsingleStorage__security_locking_OFFLINE", c.data_set_lock},
               {"backup_security_locking", c.backup},
               {"__XDLsingleStorage_DownloadActive", 1L}});
        device.state().security_locking = c.device_lock;
        run("__XDL__post_download");
        EXPECT_EQ(commands_sent(), c.commands) << c.what;
        EXPECT_EQ(device.state().security_locking, c.device_lock_after) << c.what;
        EXPECT_EQ(number("XDLsingleStorage__security_locking_OFFLINE"), c.data_set_lock_after) << c.what;
        EXPECT_EQ(number("__XDLsingleStorage_write_protect_offline"), c.write_protect_offline) << c.what;
        // The flag was set to 1 before the run, so 0 here means that the method cleared it, in the
        // cases without a lock write as well.
        EXPECT_EQ(number("__XDLsingleStorage_DownloadActive"), 0) << c.what;
    }
}

// ---- Guards

TEST_F(online_methods, the_service_methods_reach_the_device_only_in_online_mode) {
    // Mode 1 is the online mode that start() sets. Mode 2, online synchronous, is tried beside
    // offline because __XDL__init_download accepts it, while these four methods must not.
    for (long mode : {0L, 2L}) {
        for (const char* method : {"Method_Preset", "ST_Method_ResetLastDiagnostic", "HO_Method_ResetConfigChanged_1", "Method_ResetIndicators"}) {
            start({{"__XDL__OnlineMode", mode}});
            // These values differ from what the resets would leave, so a command that got through
            // would change the device and show in the comparison below.
            device.state().sensor_type = 16;
            device.state().last_diagnostic_code = 12;
            device.state().configuration_changed = 1;
            const simulator::device_state before = device.state();
            // Both snapshots are copies, taken after the case's changes and just before the run.
            // The whole data set is compared, so a write to a variable outside the method's
            // subject is noticed too.
            const refhost::data_set values_before = host.values();
            run(method);
            EXPECT_TRUE(host.methods().exchanges.empty()) << method << " in mode " << mode;
            EXPECT_TRUE(device.state() == before) << method << " in mode " << mode;
            EXPECT_EQ(refhost::write_data_set(host.values()), refhost::write_data_set(values_before)) << method << " in mode " << mode;
        }
    }
}

// Offline gives reason 4 and no exchange. In mode 2 the commands are 0, 15, 15, the same as for an
// unlocked device and data set in mode 1.
TEST_F(online_methods, init_download_refuses_only_offline_and_goes_ahead_online_synchronous) {
    start({{"__XDL__OnlineMode", 0L}});
    run("__XDL__init_download");
    EXPECT_TRUE(host.methods().exchanges.empty());
    EXPECT_EQ(number("__XDL__abort_process"), 4);

    start({{"__XDL__OnlineMode", 2L}});
    run("__XDL__init_download");
    EXPECT_EQ(commands_sent(), (std::vector<int>{0, 15, 15}));
    EXPECT_EQ(number("__XDL__abort_process"), 0);
}

// ---- Aborts

struct abort_case {
    const char* what;
    // Handed to execute_method: true runs the body as if it were itself part of an abort.
    bool in_abort;
    std::vector<std::string> abort_methods;
    std::vector<int> commands;
    std::optional<double> max_indicator;  // the data set's after the run; none: as before (90)
    long lock_offline;                    // 0 once __XDL__post_upload ran as an abort method
};

// Method_ResetIndicators does its work in two rounds, each a commit followed by command 145, first
// for parameter 147 and then for 148. An abort after the first command stops it between the
// rounds, so the minimum is reset and the maximum stays 90. Run in abort, it completes both
// rounds.
TEST_F(online_methods, an_abort_after_the_first_command_ends_reset_indicators_unless_it_runs_in_abort) {
    const abort_case cases[] = {
        {"abort methods run, the second write never comes", false, {"__XDL__post_upload"}, {145}, std::nullopt, 0},
        {"an empty abort list: the body just ends", false, {}, {145}, std::nullopt, device::release_code},
        {"in abort the body goes on", true, {"__XDL__post_upload"}, {145, 145}, -10000, device::release_code},
    };
    for (const abort_case& c : cases) {
        start({{"max_indicator", 90.0}});
        device.state().min_indicator = 10;
        device.state().max_indicator = 90;
        host.methods().abort_after_command = 1;
        host.methods().abort_methods = c.abort_methods;
        // Restricted to the method under test, because __XDL__post_upload makes service calls of
        // its own that would otherwise be counted in the saves.
        const std::vector<std::string> calls = service_calls(run("Method_ResetIndicators", c.in_abort), "Method_ResetIndicators");
        EXPECT_EQ(commands_sent(), c.commands) << c.what;
        const std::vector<int> parameters = c.in_abort ? std::vector<int>{147, 148} : std::vector<int>{147};
        EXPECT_EQ(parameters_written(), parameters) << c.what;
        EXPECT_EQ(count(calls, "SaveValues()"), c.in_abort ? 2 : 1) << c.what;
        // The same in all three cases, since the minimum is committed before the first command and
        // so before the abort.
        EXPECT_EQ(number("min_indicator"), 10000) << c.what;
        EXPECT_EQ(number("max_indicator"), c.max_indicator.value_or(90)) << c.what;
        // This value serves as the sign that __XDL__post_upload ran: it sets the code to 0. In the
        // third case the method is listed but the code is unchanged, so a run in abort doesn't
        // start the abort methods again.
        EXPECT_EQ(number("XDLsingleStorage__security_locking_OFFLINE"), c.lock_offline) << c.what;
        // The device took the writes that were sent: the maximum restarts only when written.
        EXPECT_EQ(device.state().max_indicator, c.in_abort ? -10000 : 90) << c.what;
    }
}

// The abort is requested after command 38 and stays requested, yet both writes of the abort method
// go out, because it runs in abort. The log names the method that sent each command, which tells
// the two apart.
TEST_F(online_methods, an_abort_method_reaches_the_device_under_its_own_name_while_the_abort_stays_requested) {
    start({{"max_indicator", 90.0}});
    device.state().configuration_changed = 1;
    device.state().max_indicator = 90;
    host.methods().abort_after_command = 1;
    host.methods().abort_methods = {"Method_ResetIndicators"};
    run("HO_Method_ResetConfigChanged_1");
    std::vector<std::string> sent;
    for (const refhost::exchange_record& e : host.methods().exchanges) {
        std::string line = e.method;
        line += ' ';
        line += std::to_string(e.command);
        sent.push_back(line);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"HO_Method_ResetConfigChanged_1 38", "Method_ResetIndicators 145", "Method_ResetIndicators 145"}));
    EXPECT_EQ(response_codes(), (std::vector<int>{0, 0, 0}));
    // Command 38 was answered before the abort took effect, so the flag is reset although the
    // method was cut short.
    EXPECT_EQ(device.state().configuration_changed, 0);
    EXPECT_EQ(device.state().max_indicator, -10000);
    EXPECT_EQ(number("max_indicator"), -10000);
}

TEST_F(online_methods, a_device_that_stops_answering_makes_init_download_take_the_abort_path_after_three_sends) {
    start({{"XDLsingleStorage__security_locking_OFFLINE", long{device::release_code}}, {"__XDL__abort_process", 0L},
           {"__XDLsingleStorage_DeviceWasLockedBeforeDownload", untouched}});
    device.state().security_locking = other_code;
    // The device answers one more request and then falls silent, so command 0 succeeds and 15 gets
    // no reply. No abort was asked for through abort_after_command, which start() has reset; this
    // one comes from the failed exchange.
    device.state().fault_answers_left = 1;
    host.methods().abort_methods = {"__XDL__post_upload"};
    const std::vector<std::string> calls = service_calls(run("__XDL__init_download"), "__XDL__init_download");

    std::vector<std::string> exchanged;
    for (const refhost::exchange_record& e : host.methods().exchanges) {
        std::string line = std::to_string(e.command);
        line += '/';
        line += std::to_string(e.attempt);
        line += e.reply ? " reply" : " none";
        exchanged.push_back(line);
    }
    EXPECT_EQ(exchanged, (std::vector<std::string>{"0/1 reply", "15/1 none", "15/2 none", "15/3 none"}));
    // The body ended at its abort check after command 15: nothing it would put was saved, the
    // device was not unlocked; the abort method ran (its own save) and sent nothing.
    EXPECT_EQ(calls.back(), "AbortMethods()");
    EXPECT_EQ(count(calls, "SaveValues()"), 0);
    // Still 7: the body stopped before it recorded the lock state, so no guess was stored for a
    // state that was never read.
    EXPECT_EQ(number("__XDLsingleStorage_DeviceWasLockedBeforeDownload"), untouched);
    // The release code was put here before the run, so the 0 comes from __XDL__post_upload and
    // proves that the abort method ran.
    EXPECT_EQ(number("XDLsingleStorage__security_locking_OFFLINE"), 0);
    EXPECT_EQ(device.state().security_locking, other_code);
}

// ---- Unit, range and offset

struct sensor_edit_case {
    long mode;
    long sensor_type;
    long unit_before;
    long unit_after;
    double lower, upper, bias;  // after the actions
};

// The first case is the Celsius range converted: -270 * 1.8 + 32 = -454 and 1372 * 1.8 + 32 =
// 2501.6. A unit that suits the new sensor is kept, as 33 is here; one that doesn't is replaced,
// as 37 becomes 32. The 0 to 100 in the other cases is the range of the factory data set, left as
// it was.
TEST_F(online_methods, a_sensor_change_resets_unit_range_and_offset_offline_only_and_sends_nothing) {
    const sensor_edit_case cases[] = {
        {0, 16, 33, 33, -454, 2501.6, 0},  // thermocouple K in degF
        {0, 16, 37, 32, -270, 1372, 0},    // from a resistance input to degC
        {0, 0, 32, 36, -10, 75, 0},        // mV input
        {0, 23, 32, 32, 0, 100, 0},        // no row: only the offset
        {1, 16, 33, 33, 0, 100, 1.5},      // online: the device's values are not the data set's to reset
        {2, 16, 33, 33, 0, 100, 1.5},
    };
    for (const sensor_edit_case& c : cases) {
        start({{"__XDL__OnlineMode", c.mode}, {"sensor_type", c.sensor_type}, {"measured_unit", c.unit_before}, {"bias", 1.5}});
        run_actions("sensor_type", true);
        const std::string what = words("mode", c.mode, "sensor", c.sensor_type);
        EXPECT_EQ(number("measured_unit"), c.unit_after) << what;
        EXPECT_EQ(number("matrix_4ma_value"), c.lower) << what;
        EXPECT_EQ(number("matrix_20ma_value"), c.upper) << what;
        EXPECT_EQ(number("bias"), c.bias) << what;
        EXPECT_TRUE(host.methods().exchanges.empty()) << what;
    }
}

TEST_F(online_methods, the_range_reset_offline_is_the_sensor_range_the_device_reports_in_that_unit) {
    for (long sensor = 0; sensor <= 24; ++sensor) {
        // Sensor 23 has no row of its own, so its range is not reset and there is nothing to
        // compare with the device.
        if (sensor == 23) continue;
        for (long unit : {32L, 33L, 35L}) {
            start({{"__XDL__OnlineMode", 0L}, {"sensor_type", sensor}, {"measured_unit", unit}});
            run("reset_measured_unit");
            device.state().sensor_type = sensor;
            // The unit is read back after the run because the method may have replaced it: for
            // sensor 0 the unit 32 becomes 36. The device must measure in the unit the data set
            // ended with, or the limits would not be comparable.
            device.state().measured_unit = static_cast<std::int64_t>(*number("measured_unit"));
            const simulator::measurement m = device.measure();
            const std::string what = words("sensor", sensor, "unit", unit);
            // Both sides are rounded to single precision, so differences in the last digits of a
            // double don't count.
            EXPECT_EQ(static_cast<float>(*number("matrix_4ma_value")), static_cast<float>(m.sensor_lower_limit)) << what;
            EXPECT_EQ(static_cast<float>(*number("matrix_20ma_value")), static_cast<float>(m.sensor_upper_limit)) << what;
        }
    }
}

struct offset_case {
    long mode;
    // unit_local is the unit the offset was last expressed in; measured_unit is the newly chosen
    // one.
    long unit_local, measured_unit;
    double bias_before, bias_after;
    long unit_local_after;
};

// The offset is a difference between temperatures, so only the factor applies and not the 32
// degrees: 2.5 becomes 2.5 * 1.8 = 4.5 in degF, and 4.5 / 1.8 = 2.5 on the way back.
TEST_F(online_methods, a_unit_change_scales_the_offset_by_1_8_between_degF_and_the_others_offline_only) {
    const offset_case cases[] = {
        {0, 32, 33, 2.5, 4.5, 33},
        {0, 33, 35, 4.5, 2.5, 35},
        {0, 33, 32, 1.8, 1, 32},
        {0, 36, 33, 1, 1.8, 33},    // from mV: every unit but degF counts as the other scale
        {0, 32, 33, 0.1, 0.18, 33},  // in single precision
        {0, 32, 35, 2.5, 2.5, 35},  // degC to K: the same difference
        {0, 33, 33, 2.5, 2.5, 33},
        {1, 32, 33, 2.5, 2.5, 32},
        {2, 32, 33, 2.5, 2.5, 32},
    };
    for (const offset_case& c : cases) {
        start({{"__XDL__OnlineMode", c.mode}, {"unit_local", c.unit_local}, {"measured_unit", c.measured_unit}, {"bias", c.bias_before}});
        run_actions("measured_unit", true);
        const std::string what = words("mode", c.mode, "unit", c.unit_local, "to", c.measured_unit);
        EXPECT_EQ(number("bias"), c.bias_after) << what;
        // Offline unit_local takes over the new unit, so the next change starts from the unit the
        // offset is now in and doesn't scale it twice. Online it stays 32 even though the new unit
        // is 33.
        EXPECT_EQ(number("unit_local"), c.unit_local_after) << what;
        EXPECT_TRUE(host.methods().exchanges.empty()) << what;
    }
}

// ---- Diagnosis and identity

struct merge_case {
    long simulation_mode;  // the device's
    long code;             // diagnostic_code in the data set
    // Empty when the method should leave the code alone, which is not the same as putting the
    // value it already has.
    std::optional<long> written;
};

// With a simulation running, the codes 0, 11, 12, 201, 202 and 1000 end as 1000, while 10, 13, 14,
// 106 and 203 are put back as they are. Code 5 is not put at all, and neither is 12 when no
// simulation is running.
TEST_F(online_methods, the_diagnostic_code_shows_a_current_simulation_the_device_reports) {
    const merge_case cases[] = {
        {1, 0, 1000}, {1, 10, 10}, {1, 11, 1000}, {1, 12, 1000}, {1, 13, 13}, {1, 14, 14}, {1, 106, 106},
        {1, 201, 1000}, {1, 202, 1000}, {1, 203, 203}, {1, 1000, 1000}, {1, 5, std::nullopt}, {0, 12, std::nullopt},
    };
    for (const merge_case& c : cases) {
        // The data set holds the other simulation mode: only the device's reply counts.
        start({{"diagnostic_code", c.code}, {"simulation_mode", 1 - c.simulation_mode}});
        device.state().simulation_mode = c.simulation_mode;
        const std::vector<std::string> calls = service_calls(run("merge_diagnostic_code_and_simulation_mode"));
        const std::string what = words("simulation", c.simulation_mode, "code", c.code);
        EXPECT_EQ(commands_sent(), std::vector<int>{144}) << what;
        EXPECT_EQ(number("simulation_mode"), c.simulation_mode) << what;
        EXPECT_EQ(number("diagnostic_code"), c.written.value_or(c.code)) << what;
        std::string put = "PutIntegerValue(diagnostic_code, ";
        put += std::to_string(c.written.value_or(-1));
        put += ')';
        // For a code such as 10 the value is the same before and after, so only the call list can
        // show that it was put.
        EXPECT_EQ(count(calls, put), c.written ? 1 : 0) << what;
        EXPECT_EQ(calls.back(), "SaveValues()") << what;
    }
}

struct identity_case {
    long software_version;
    double product_code;
    const char* firmware_text;  // "1.01.zz" from the data set when nothing is written
    const char* product_text;
    long saves;                 // of both methods
};

// The last two digits of the version go into the firmware text, 8012 giving 1.02. The product code
// is split after the point into two pairs of digits, so 1.0203 gives 1.02.03 and 2.1 gives
// 2.10.00. Version 7000 has no text, and the one in the data set stays.
TEST_F(online_methods, reading_the_serial_number_writes_the_firmware_and_product_code_texts) {
    const identity_case cases[] = {
        {8010, 2.1, " 1.00.zz", "2.10.00", 3},
        {8012, 1.0203, " 1.02.zz", "1.02.03", 3},
        {7000, 0.0005, " 1.01.zz", "0.00.05", 2},  // no firmware text: one save fewer
    };
    for (const identity_case& c : cases) {
        start({{"software_version", c.software_version}, {"product_code", c.product_code}});
        // Traced around the whole action list, because run() executes a single method. Without a
        // method name the saves of both methods are counted together.
        const std::vector<std::string> calls = service_calls(traced([&] { run_actions("kv_serial_no", false); }));
        EXPECT_EQ(commands_sent(), std::vector<int>{0}) << c.software_version;
        EXPECT_EQ(text("__XDL__XDLsingleStorage_local_firmware_version"), c.firmware_text) << c.software_version;
        EXPECT_EQ(text("__XDL__XDLsingleStorage_loc_product_code"), c.product_text) << c.product_code;
        EXPECT_EQ(count(calls, "SaveValues()"), c.saves) << c.software_version;
    }
}

TEST_F(online_methods, a_product_code_beyond_an_integer_fails_the_actions_after_the_firmware_text) {
    // In ten-thousandths 3.3 is 33000, more than the 32767 a 16-bit integer can hold, while the
    // 2.1 of the test above is 21000 and fits.
    start({{"software_version", 8012L}, {"product_code", 3.3}});
    // Starts as S_OK, so a run that throws nothing fails the comparison with DISP_E_OVERFLOW.
    HRESULT failure = S_OK;
    try {
        run_actions("kv_serial_no", false);
    } catch (const platform::hresult_error& error) {
        failure = error.code();
    }
    EXPECT_EQ(failure, DISP_E_OVERFLOW);
    // The two texts show how far the actions got: the firmware text was written before the failure
    // and stays, while the product text is still the one from the data set.
    EXPECT_EQ(text("__XDL__XDLsingleStorage_local_firmware_version"), " 1.02.zz");
    EXPECT_EQ(text("__XDL__XDLsingleStorage_loc_product_code"), "1.01.00");
}

// ---- Service methods

struct field_change {
    const char* field;
    simulator::field_value before;
    simulator::field_value after;  // on an unlocked device; a locked one keeps `before`
};

struct service_case {
    const char* method;
    std::vector<field_change> fields;
    std::vector<int> commands;
    std::vector<int> parameters;  // of command 145, at send time
    long saves;
};

// A locked device changes the outcome but not the course of a run: the same commands go out with
// the same parameters and saves, each is answered with write_protected, and the fields keep their
// values. The refusal therefore comes from the device and not from the methods.
TEST_F(online_methods, the_service_methods_reset_the_unlocked_device_and_a_locked_one_refuses) {
    const service_case cases[] = {
        {"Method_Preset",
         {{"sensor_type", std::int64_t{16}, std::int64_t{3}}, {"tag", std::string("OTHER"), std::string("QRV410")}, {"bias", 1.5, 0.0}},
         {145}, {149}, 1},
        {"ST_Method_ResetLastDiagnostic", {{"last_diagnostic_code", std::int64_t{12}, std::int64_t{0}}}, {145}, {145}, 1},
        {"HO_Method_ResetConfigChanged_1", {{"configuration_changed", std::int64_t{1}, std::int64_t{0}}}, {38}, {}, 0},
        // The second frame restarts the minimum from the present value; the maximum restarts at
        // the next frame after its write.
        {"Method_ResetIndicators", {{"min_indicator", 10.0, 25.0}, {"max_indicator", 90.0, -10000.0}}, {145, 145}, {147, 148}, 2},
    };
    for (bool locked : {false, true}) {
        for (const service_case& c : cases) {
            start({});
            device.state().security_locking = locked ? other_code : device::release_code;
            // The fields are set in the device's state directly and not by command, so this works
            // for the locked device too.
            for (const field_change& f : c.fields)
                ASSERT_FALSE(simulator::set_field(device.state(), *simulator::find_field(f.field), f.before).has_value()) << f.field;
            const std::vector<std::string> calls = service_calls(run(c.method));
            const std::string what = words(c.method, locked ? "locked" : "unlocked");
            EXPECT_EQ(commands_sent(), c.commands) << what;
            EXPECT_EQ(parameters_written(), c.parameters) << what;
            // One code is expected for each command, so a command left without a reply also fails
            // here.
            EXPECT_EQ(response_codes(), std::vector<int>(c.commands.size(), locked ? hart::response::write_protected : 0)) << what;
            EXPECT_EQ(count(calls, "SaveValues()"), c.saves) << what;
            for (const field_change& f : c.fields)
                EXPECT_EQ(simulator::get_field(device.state(), *simulator::find_field(f.field)), locked ? f.before : f.after) << what << ": " << f.field;
        }
    }
}

// Runs on the state the fixture's constructor leaves. The code 9999 and the index 149 must be put
// and saved before SendCommand, since the request has to carry them; the bytes checked below show
// that it does.
TEST_F(online_methods, method_preset_commits_the_reset_code_before_it_sends_it) {
    const std::vector<std::string> calls = service_calls(run("Method_Preset"));
    EXPECT_EQ(calls, (std::vector<std::string>{"SetCommStatusReaction(255, 0)", "SetResponseCodeReaction(0)", "SetDeviceStatusReaction(255, 0)",
                                               "GetIntegerValue(__XDL__OnlineMode)", "PutIntegerValue(default_values, 9999)",
                                               "PutIntegerValue(variable_array_index, 149)", "SaveValues()", "SendCommand(145)",
                                               "AbortRequested()"}));
    // An ASSERT, because the lines below index the first exchange and must not run on an empty
    // log.
    ASSERT_EQ(host.methods().exchanges.size(), 1u);
    // Parameter 149, its unit byte, then the code as two bytes.
    const hart::read_frame request = hart::read(host.methods().exchanges[0].request);
    ASSERT_GE(request.content.data.size(), 4u);
    // The high byte comes first: 9999 is sent as 0x27 and 0x0F, and 39 * 256 + 15 = 9999.
    EXPECT_EQ(request.content.data[2] << 8 | request.content.data[3], device::reset_code);
    // The reply reports the cold start of the reset.
    ASSERT_TRUE(host.methods().exchanges[0].reply);
    const auto read = hart::read_reply(*host.methods().exchanges[0].reply);
    // Checked before std::get, which would throw if the bytes had not been read as a reply.
    ASSERT_TRUE(std::holds_alternative<hart::reply>(read));
    EXPECT_EQ(std::get<hart::reply>(read).first_status, 0);
    // The mask picks out the cold start bit, so other status bits may be set without failing the
    // test.
    EXPECT_EQ(std::get<hart::reply>(read).device_status & 0x20, 0x20);
    EXPECT_EQ(number("default_values"), device::reset_code);
    EXPECT_EQ(number("variable_array_index"), 149);
}

}  // namespace
}  // namespace module_test
