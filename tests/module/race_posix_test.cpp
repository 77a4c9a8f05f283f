// The module on several threads at once, through its exports, as hosts with one session per thread
// use it: two threads each compute the whole model, run methods against their own simulated
// transmitter, inject a failure and read its error info, and register and unregister the module in
// one shared temporary store; a third thread meanwhile takes and releases the class factories and
// asks DllCanUnloadNow. Every thread checks that its work succeeded; the tsan preset builds this
// program with ThreadSanitizer (scripts/test.sh, "race check"), which then reports any data race
// between them. Linux only: the store is the Linux text store named by COMRT_REGISTRY_FILE.
//
// The state these threads share: the module's counts of live objects and server locks (a plain
// count there is reported at once), the runtime's class table (each thread registers the host
// classes), the runtime's error info slot (a process-wide slot is reported at once, and mixes the
// threads' failures up), the store's file and the module's constant tables.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/codes.h"
#include "hart/link.h"
#include "module_fixture.h"
#include "platform/apartment.h"
#include "platform/hresult_error.h"
#include "platform/registration_store.h"
#include "refhost/data_set.h"
#include "simulator/device.h"

namespace module_test {
namespace {

// Rounds of each host thread: enough for the threads to overlap in every kind of work (a round
// computes all the items, so one round already takes a while under ThreadSanitizer).
// QRV_RACE_ROUNDS asks for more, for a longer run by hand.
int host_rounds() {
    const char* asked = std::getenv("QRV_RACE_ROUNDS");
    const int rounds = asked ? std::atoi(asked) : 0;
    return rounds > 0 ? rounds : 3;
}
constexpr HRESULT injected = static_cast<HRESULT>(0x8004BEEFu);
const std::string data_model_key = "CLSID\\{5923FAA9-86AD-5D92-A873-0ACD97AA1DFC}";
const std::string others_key = "CLSID\\{00000000-0000-0000-0000-000000000002}";

// What one host thread did, checked by the test after the join.
struct host_work {
    int rounds = 0;
    std::size_t items_computed = 0;
    int methods_run = 0;
    int failures_seen = 0;      // injected failures that came back with their own error info
    int registrations = 0;      // DllRegisterServer and DllUnregisterServer pairs that answered S_OK
};

// The commands a method run sent (resends not repeated) and whether every reply was a success.
std::vector<int> commands_sent(refhost::session& host) {
    std::vector<int> commands;
    for (const refhost::exchange_record& exchange : host.methods().exchanges)
        if (exchange.attempt == 1) commands.push_back(exchange.command);
    return commands;
}
bool every_reply_succeeded(refhost::session& host) {
    for (const refhost::exchange_record& exchange : host.methods().exchanges) {
        if (!exchange.reply) return false;
        const auto read = hart::read_reply(*exchange.reply);
        const auto* reply = std::get_if<hart::reply>(&read);
        if (!reply || reply->first_status != 0) return false;
    }
    return true;
}
std::optional<double> number(const refhost::session& host, const char* name) {
    const platform::variant* value = host.value(name);
    return value ? platform::numeric_value(value->get()) : std::nullopt;
}

// One round of a host thread on its own session, data model and simulated transmitter.
void host_round(const refhost::loaded_module& module, host_work& work) {
    refhost::session host;
    host.set_values(refhost::factory_data_set());
    host.set_data_model(module.create_data_model());
    host.initialise();

    // The whole model: every registered item of every kind through its compute operation.
    std::size_t computed = 0;
    for (host::item_kind kind : host::item_kinds)
        for (const refhost::registered_item& item : host.items(kind)) {
            host.compute(*item.item);
            ++computed;
        }
    EXPECT_EQ(computed, host.registry().entries().size());
    EXPECT_GT(computed, 0u);
    work.items_computed += computed;

    // Methods online against the factory device: the upload and download framing, each with the
    // commands an unlocked device of the right type gets.
    simulator::device device;
    hart::in_process_link link{device};
    host.connect(link);
    host.set_value("__XDL__OnlineMode", platform::variant::from_i2(1));
    struct method_case {
        const char* name;
        std::vector<int> commands;
    };
    for (const method_case& c : {method_case{"__XDL__init_upload", {0, 15, 144}}, method_case{"__XDL__init_download", {0, 15, 15}}}) {
        host.methods().exchanges.clear();
        refhost::item_object* method = host.find(c.name, host::item_kind::method);
        EXPECT_NE(method, nullptr) << c.name;
        if (!method) continue;
        host.execute_method(*method);
        const std::vector<int> sent = commands_sent(host);
        const bool replies_succeeded = every_reply_succeeded(host);
        EXPECT_EQ(sent, c.commands) << c.name;
        EXPECT_TRUE(replies_succeeded) << c.name;
        EXPECT_EQ(number(host, "__XDL__abort_process"), 0) << c.name;
        if (sent == c.commands && replies_succeeded) ++work.methods_run;
    }
    EXPECT_EQ(number(host, "XDLsingleStorage__security_locking_OFFLINE"), device::release_code) << "the upload's lock code";
    host.disconnect();

    // A failing host call: the request fails with it, and this thread's error info says so.
    com_ptr<IUnknown> variable = host.create_item("measured_temp", host::item_kind::variable);
    host.trace().fail_call(1, injected);
    try {
        host.compute(*refhost::object_of<refhost::DDVariable>(variable.get()));
        ADD_FAILURE() << "the injected failure was not the result of the request";
    } catch (const platform::hresult_error& failure) {
        EXPECT_EQ(failure.code(), injected);
        platform::bstr description;
        if (IErrorInfo* info = failure.error_info()) info->GetDescription(description.put());
        const std::string words = utf8(description);
        EXPECT_NE(words.find("injected failure"), std::string::npos) << words;
        if (words.find("injected failure") != std::string::npos) ++work.failures_seen;
    }

    const HRESULT registered = module.register_server();
    const HRESULT unregistered = module.unregister_server();
    EXPECT_EQ(registered, S_OK);
    EXPECT_EQ(unregistered, S_OK);
    if (registered == S_OK && unregistered == S_OK) ++work.registrations;
    ++work.rounds;
}

// Points COMRT_REGISTRY_FILE at a store of the test's own before any thread starts (the
// environment is not changed while threads run), with another program's line in it.
class module_on_threads : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("COMRT_REGISTRY_FILE")) previous_ = old;
        directory_ = std::filesystem::temp_directory_path() / ("qrv410_race_" + std::to_string(getpid()));
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        setenv("COMRT_REGISTRY_FILE", (directory_ / "registry.txt").c_str(), 1);
        platform::apply_registration({{platform::registration_edit::action::set_value, others_key, "", "someone else's class"}});
    }
    void TearDown() override {
        std::filesystem::remove_all(directory_);
        if (previous_) setenv("COMRT_REGISTRY_FILE", previous_->c_str(), 1);
        else unsetenv("COMRT_REGISTRY_FILE");
    }

    std::filesystem::path directory_;
    std::optional<std::string> previous_;
};

TEST_F(module_on_threads, two_hosts_and_a_class_object_client_each_get_their_work_done) {
    const refhost::loaded_module module = refhost::loaded_module::load(QRV_MODULE_FILE);
    const int rounds = host_rounds();

    std::atomic<int> hosts_running{2};
    auto host_thread = [&](host_work& work) {
        try {
            platform::com_apartment apartment;
            refhost::register_host_classes();  // in this thread's apartment
            const refhost::loaded_module own = refhost::loaded_module::load(QRV_MODULE_FILE);
            for (int round = 0; round < rounds; ++round) host_round(own, work);
        } catch (const platform::hresult_error& failure) {
            ADD_FAILURE() << "host thread: " << failure.what();
        }
        hosts_running.fetch_sub(1);
    };

    // Class objects taken and released while the hosts work, each also locking the server once;
    // an unknown class is refused with this thread's own error info.
    int factories_taken = 0, refusals = 0, unload_questions = 0;
    auto class_object_thread = [&] {
        try {
            platform::com_apartment apartment;
            const refhost::loaded_module own = refhost::loaded_module::load(QRV_MODULE_FILE);
            do {
                for (const CLSID* clsid : {&CLSID_DDDataModel, &CLSID_KernelInformation}) {
                    com_ptr<IClassFactory> factory = own.class_factory(*clsid);
                    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
                    com_ptr<IUnknown> object;
                    EXPECT_EQ(factory->CreateInstance(nullptr, platform::iid_of<IUnknown>(), object.put_void()), S_OK);
                    EXPECT_FALSE(own.can_unload_now()) << "a live object and a server lock";
                    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
                    ++factories_taken;
                }
                try {
                    own.class_factory(CLSID_DDVariable);
                    ADD_FAILURE() << "a class object for a host class";
                } catch (const platform::hresult_error& failure) {
                    EXPECT_EQ(failure.code(), CLASS_E_CLASSNOTAVAILABLE);
                    EXPECT_NE(failure.error_info(), nullptr);
                    ++refusals;
                }
                own.can_unload_now();  // either answer: the hosts' objects come and go
                ++unload_questions;
            } while (hosts_running.load() > 0);
        } catch (const platform::hresult_error& failure) {
            ADD_FAILURE() << "class object thread: " << failure.what();
        }
    };

    host_work first, second;
    std::thread a(host_thread, std::ref(first)), b(host_thread, std::ref(second)), c(class_object_thread);
    a.join();
    b.join();
    c.join();

    for (const host_work* work : {&first, &second}) {
        EXPECT_EQ(work->rounds, rounds);
        EXPECT_EQ(work->items_computed, first.items_computed) << "the same model in every thread";
        EXPECT_GT(work->items_computed, 0u);
        EXPECT_EQ(work->methods_run, 2 * rounds);
        EXPECT_EQ(work->failures_seen, rounds);
        EXPECT_EQ(work->registrations, rounds);
    }
    EXPECT_GT(factories_taken, 0);
    EXPECT_EQ(refusals * 2, factories_taken);
    EXPECT_EQ(unload_questions, refusals);
    // Every object and lock counted on any thread was counted away again.
    EXPECT_TRUE(module.can_unload_now());
    // The last edit of the store was an unregistration, and no edit lost another program's line.
    EXPECT_EQ(platform::read_registration(data_model_key, ""), std::nullopt);
    EXPECT_EQ(platform::read_registration(others_key, ""), "someone else's class");
}

}  // namespace
}  // namespace module_test
