// Time per compute of items the host recomputes on every refresh, with the module's own heap
// allocations per compute ("allocations", expected 0): the host's objects allocate, the module's
// procedures pass constant texts and stack values only.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench/allocation_count.h"
#include "bench/bench_fixture.h"
#include "host/item_kinds.h"
#include "platform/bstr.h"
#include "platform/utf.h"

namespace {

using bench::com_ptr;

void report(benchmark::State& state, std::uint64_t allocations_before) {
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(bench::module_allocations() - allocations_before), benchmark::Counter::kAvgIterations);
}

// Computes the named item through its kind's compute request (ComputeVarAttrs, ComputeCmdAttrs,
// ...), failing the measurement when the module fails.
template <host::item_kind Kind, class Item = typename host::kind_traits<Kind>::item>
void compute(bench::fixture& f, platform::bstr& name, com_ptr<Item>& obj) {
    com_ptr<Item> result;
    if (FAILED((f.model.get()->*host::kind_traits<Kind>::compute)(f.kernel.get(), f.component_model.get(), name.address(),
                                                                  obj.address(), result.put())))
        throw std::runtime_error("the compute request failed for " + platform::to_utf8(name.view()));
}

// One item computed again and again. A variable or menu is computed on the same host object (each
// compute replaces what it set); a command on a fresh one each time, since a command object
// collects one transaction per compute, and making that object is not measured. The first compute
// is not measured either: it also computes the items the procedure resolves, and the library's
// first lookup builds its name index.
template <host::item_kind Kind>
void measure(benchmark::State& state, const char* item_name) {
    using Item = typename host::kind_traits<Kind>::item;
    bench::fixture f;
    platform::bstr name(platform::from_utf8(item_name));
    auto fresh_object = [&] { return f.session->create_item(item_name, Kind).template query<Item>(); };
    constexpr bool fresh_each_time = Kind == host::item_kind::command;
    com_ptr<Item> obj = fresh_object();
    compute<Kind>(f, name, obj);
    std::uint64_t before = bench::module_allocations();
    for (auto _ : state) {
        if (fresh_each_time) {
            state.PauseTiming();
            obj = fresh_object();
            state.ResumeTiming();
        }
        bench::counting_allocations counting;
        compute<Kind>(f, name, obj);
    }
    report(state, before);
}

void compute_variable(benchmark::State& state, const char* name) { measure<host::item_kind::variable>(state, name); }
void compute_command(benchmark::State& state, const char* name) { measure<host::item_kind::command>(state, name); }
void compute_menu(benchmark::State& state, const char* name) { measure<host::item_kind::menu>(state, name); }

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

// Items a refresh recomputes most, and the heaviest of each kind: the long code tables (units,
// distributors, manufacturers), the unit parameter commands with their index-dependent
// transactions, the largest menus.
BENCHMARK_CAPTURE(compute_variable, measured_unit, "measured_unit");
BENCHMARK_CAPTURE(compute_variable, device_status, "device_status");
BENCHMARK_CAPTURE(compute_variable, units_code, "units_code");
BENCHMARK_CAPTURE(compute_variable, private_label_distributor, "private_label_distributor");
BENCHMARK_CAPTURE(compute_variable, company_identification_code, "company_identification_code");
BENCHMARK_CAPTURE(compute_command, read_unique_identifier, "read_unique_identifier");
BENCHMARK_CAPTURE(compute_command, read_unit_parameter_144, "read_unit_parameter");
BENCHMARK_CAPTURE(compute_command, write_unit_parameter_145, "write_unit_parameter");
BENCHMARK_CAPTURE(compute_menu, root_menu, "root_menu");
BENCHMARK_CAPTURE(compute_menu, service_menu, "service_menu");
BENCHMARK_CAPTURE(compute_menu, download_variables, "download_variables");
BENCHMARK(BM_failing_compute_allocates);

}  // namespace
