// The whole model against the floor its host calls set: a host opening the device (every item
// registered, then every item's attributes and validity computed on fresh objects, in three
// states) through the module, and the same host calls replayed without it. Also the sweep on one
// and on two threads, each with its own host and module objects, for the throughput of each.
//
// The counters: "calls" host calls per sweep (every nesting depth), "allocations" the module's own
// heap allocations per sweep (outside host calls); for the apartments, the sweeps of all threads
// together per second.
#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <memory>

#include "bench/allocation_count.h"
#include "bench/full_sweep.h"
#include "platform/apartment.h"
#include "refhost/class_factories.h"
#include "refhost/loaded_module.h"

namespace {

using namespace bench;
using platform::com_ptr;

// What every sweep measurement shares, made once: the module, its item list and the recorded sweep
// (checked against its own replay before anything is timed).
struct sweep_setup {
    refhost::loaded_module module = refhost::loaded_module::load(refhost::find_module_file());
    com_ptr<IDDDataModel> model;
    std::vector<sweep_item> items;
    recorded_sweep recorded;
    std::size_t calls = 0;

    sweep_setup() {
        refhost::register_host_classes();
        model = module.create_data_model();
        items = registered_items(model.get());
        recorded = record_sweep(model.get(), items);
        check_replay(recorded, items);
        for (const auto& entries : recorded.entries) calls += entries.size();
    }
};

sweep_setup& setup() {
    static sweep_setup shared;
    return shared;
}

// The hosts of one sweep, one per state, made (and later destroyed) outside the timed part.
std::vector<std::unique_ptr<sweep_host>> fresh_hosts(std::vector<sweep_item>& items) {
    std::vector<std::unique_ptr<sweep_host>> hosts;
    for (const sweep_state& state : sweep_states()) hosts.push_back(std::make_unique<sweep_host>(state, items));
    return hosts;
}

void BM_full_sweep(benchmark::State& state) {
    sweep_setup& shared = setup();
    const std::uint64_t before = module_allocations();
    for (auto _ : state) {
        state.PauseTiming();
        auto hosts = fresh_hosts(shared.items);
        state.ResumeTiming();
        for (auto& host : hosts) host->open_device(shared.model.get());
        state.PauseTiming();
        hosts.clear();
        state.ResumeTiming();
    }
    state.counters["calls"] = static_cast<double>(shared.calls);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(module_allocations() - before), benchmark::Counter::kAvgIterations);
}

// One host opening the device on the factory data set: what `qrv410 dump` computes.
void BM_factory_sweep(benchmark::State& state) {
    sweep_setup& shared = setup();
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<sweep_host>(sweep_states().front(), shared.items);
        state.ResumeTiming();
        host->open_device(shared.model.get());
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
}

void BM_replay_floor(benchmark::State& state) {
    sweep_setup& shared = setup();
    for (auto _ : state) {
        state.PauseTiming();
        auto hosts = fresh_hosts(shared.items);
        std::vector<object_slots> slots;
        for (std::size_t s = 0; s < hosts.size(); ++s) slots.push_back(hosts[s]->bound_slots(shared.recorded.replays[s].slot_count()));
        state.ResumeTiming();
        for (std::size_t s = 0; s < hosts.size(); ++s) {
            hosts[s]->session().make_current();
            shared.recorded.replays[s].run(slots[s]);
            slots[s].clear();
        }
        state.PauseTiming();
        hosts.clear();
        state.ResumeTiming();
    }
    state.counters["calls"] = static_cast<double>(shared.calls);
}

// The sweep and its replay in turn, each on fresh hosts, so that both see the machine alike: the
// ratio of their summed times ("ratio"), and each one's mean time per sweep.
void BM_sweep_over_replay(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    sweep_setup& shared = setup();
    clock::duration swept{}, replayed{};
    for (auto _ : state) {
        auto hosts = fresh_hosts(shared.items);
        const clock::time_point sweep_start = clock::now();
        for (auto& host : hosts) host->open_device(shared.model.get());
        swept += clock::now() - sweep_start;
        hosts = fresh_hosts(shared.items);
        std::vector<object_slots> slots;
        for (std::size_t s = 0; s < hosts.size(); ++s) slots.push_back(hosts[s]->bound_slots(shared.recorded.replays[s].slot_count()));
        const clock::time_point replay_start = clock::now();
        for (std::size_t s = 0; s < hosts.size(); ++s) {
            hosts[s]->session().make_current();
            shared.recorded.replays[s].run(slots[s]);
            slots[s].clear();
        }
        replayed += clock::now() - replay_start;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ratio"] = std::chrono::duration<double>(swept) / std::chrono::duration<double>(replayed);
    state.counters["sweep_ms"] = std::chrono::duration<double, std::milli>(swept).count() / iterations;
    state.counters["replay_ms"] = std::chrono::duration<double, std::milli>(replayed).count() / iterations;
}

// Sweeps on `threads` threads at once, each a host of its own (its apartment, host classes, data
// model object and sessions), `rounds` sweeps each; the wall time from all threads ready to all
// done. Hosts are made and destroyed between sweeps, as a host opens and closes devices.
double seconds_for_sweeps(int threads, int rounds) {
    using clock = std::chrono::steady_clock;
    std::barrier ready(threads + 1), done(threads + 1);
    std::vector<std::thread> workers;
    std::atomic<bool> failed{false};
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            platform::com_apartment apartment;
            refhost::register_host_classes();
            refhost::loaded_module module = refhost::loaded_module::load(refhost::find_module_file());
            com_ptr<IDDDataModel> model = module.create_data_model();
            std::vector<sweep_item> items = registered_items(model.get());
            ready.arrive_and_wait();
            try {
                for (int round = 0; round < rounds; ++round) {
                    auto hosts = fresh_hosts(items);
                    for (auto& host : hosts) host->open_device(model.get());
                }
            } catch (...) {
                failed = true;
            }
            done.arrive_and_wait();
        });
    }
    ready.arrive_and_wait();
    const clock::time_point start = clock::now();
    done.arrive_and_wait();
    const std::chrono::duration<double> taken = clock::now() - start;
    for (std::thread& worker : workers) worker.join();
    if (failed) throw std::runtime_error("a sweep on a host thread failed");
    return taken.count();
}

// Throughput of sweeps on 1 and on 2 threads, measured in turn so that both see the machine
// alike: sweeps per second of each ("one_thread", "two_threads") and their ratio ("scaling").
void BM_apartments(benchmark::State& state) {
    constexpr int rounds = 20;
    double one = 0, two = 0;
    for (auto _ : state) {
        one += seconds_for_sweeps(1, rounds);
        two += seconds_for_sweeps(2, rounds);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["one_thread"] = iterations * rounds / one;
    state.counters["two_threads"] = iterations * 2 * rounds / two;
    state.counters["scaling"] = (2 * rounds / two) / (rounds / one);
}

BENCHMARK(BM_full_sweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_factory_sweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_replay_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sweep_over_replay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_apartments)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
