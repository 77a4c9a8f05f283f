// Time per compute of items the host recomputes on every refresh, with the module's own heap
// allocations per compute ("allocations", expected 0): the host's objects allocate, the module's
// procedures pass constant texts and stack values only.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench/allocation_count.h"
#include "bench/bench_fixture.h"
#include "platform/bstr.h"
#include "platform/utf.h"

namespace {

using bench::com_ptr;

void report(benchmark::State& state, std::uint64_t allocations_before) {
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(bench::module_allocations() - allocations_before), benchmark::Counter::kAvgIterations);
}

// ComputeVarAttrs of one variable on one host object, its inputs already computed.
void compute_variable(benchmark::State& state, const char* name) {
    bench::fixture f;
    platform::bstr item_name(platform::from_utf8(name));
    auto obj = f.session->create_item(name, host::item_kind::variable).query<IDDVariable>();
    auto compute = [&] {
        com_ptr<IDDVariable> result;
        HRESULT hr = f.model->ComputeVarAttrs(f.kernel.get(), f.component_model.get(), item_name.address(), obj.address(), result.put());
        if (FAILED(hr)) throw std::runtime_error(std::string("ComputeVarAttrs failed for ") + name);
    };
    compute();
    std::uint64_t before = bench::module_allocations();
    for (auto _ : state) {
        bench::counting_allocations counting;
        compute();
    }
    report(state, before);
}

// ComputeCmdAttrs of one command on a fresh host object each time (a command object collects one
// transaction per compute); making the object is not measured.
void compute_command(benchmark::State& state, const char* name) {
    bench::fixture f;
    platform::bstr item_name(platform::from_utf8(name));
    auto compute = [&](com_ptr<IDDHartCommand> obj) {
        com_ptr<IDDHartCommand> result;
        HRESULT hr = f.model->ComputeCmdAttrs(f.kernel.get(), f.component_model.get(), item_name.address(), obj.address(), result.put());
        if (FAILED(hr)) throw std::runtime_error(std::string("ComputeCmdAttrs failed for ") + name);
    };
    // The first compute also computes the items the command resolves, and the library's first
    // lookup builds its name index.
    compute(f.session->create_item(name, host::item_kind::command).query<IDDHartCommand>());
    std::uint64_t before = bench::module_allocations();
    for (auto _ : state) {
        state.PauseTiming();
        auto obj = f.session->create_item(name, host::item_kind::command).query<IDDHartCommand>();
        state.ResumeTiming();
        bench::counting_allocations counting;
        compute(obj);
    }
    report(state, before);
}

// ComputeMenuAttrs of one menu on one host object (each compute installs a new entry list).
void compute_menu(benchmark::State& state, const char* name) {
    bench::fixture f;
    platform::bstr item_name(platform::from_utf8(name));
    auto obj = f.session->create_item(name, host::item_kind::menu).query<IDDMenu>();
    auto compute = [&] {
        com_ptr<IDDMenu> result;
        HRESULT hr = f.model->ComputeMenuAttrs(f.kernel.get(), f.component_model.get(), item_name.address(), obj.address(), result.put());
        if (FAILED(hr)) throw std::runtime_error(std::string("ComputeMenuAttrs failed for ") + name);
    };
    compute();
    std::uint64_t before = bench::module_allocations();
    for (auto _ : state) {
        bench::counting_allocations counting;
        compute();
    }
    report(state, before);
}

// The counter's own check: a host call that fails makes the module build an exception with its
// message, which allocates; the count must show it.
void BM_failing_compute_allocates(benchmark::State& state) {
    bench::fixture f;
    platform::bstr item_name(OLESTR("units_code"));
    auto obj = f.session->create_item("units_code", host::item_kind::variable).query<IDDVariable>();
    std::uint64_t before = bench::module_allocations();
    for (auto _ : state) {
        f.session->trace().fail_call(1, E_ACCESSDENIED);
        bench::counting_allocations counting;
        com_ptr<IDDVariable> result;
        f.model->ComputeVarAttrs(f.kernel.get(), f.component_model.get(), item_name.address(), obj.address(), result.put());
    }
    report(state, before);
}

void BM_measured_unit(benchmark::State& state) { compute_variable(state, "measured_unit"); }
void BM_units_code(benchmark::State& state) { compute_variable(state, "units_code"); }
void BM_device_status(benchmark::State& state) { compute_variable(state, "device_status"); }
void BM_root_menu(benchmark::State& state) { compute_menu(state, "root_menu"); }
void BM_download_variables(benchmark::State& state) { compute_menu(state, "download_variables"); }
void BM_read_unique_identifier(benchmark::State& state) { compute_command(state, "read_unique_identifier"); }
void BM_read_unit_parameter(benchmark::State& state) { compute_command(state, "read_unit_parameter"); }

BENCHMARK(BM_measured_unit);
BENCHMARK(BM_units_code);
BENCHMARK(BM_device_status);
BENCHMARK(BM_read_unique_identifier);
BENCHMARK(BM_read_unit_parameter);
BENCHMARK(BM_root_menu);
BENCHMARK(BM_download_variables);
BENCHMARK(BM_failing_compute_allocates);

}  // namespace
