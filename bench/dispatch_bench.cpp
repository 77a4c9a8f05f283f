// Cost of the calls a host makes on every refresh: compute requests by name (found and not
// found) and the registration of all variables.
#include <benchmark/benchmark.h>

#include "bench/bench_fixture.h"
#include "platform/bstr.h"

namespace {

using bench::com_ptr;

// The object is the one made for measured_temp whatever text is asked for, so the measurements
// built on this differ in the name handed to the module and in nothing else. Fixture, name and
// object are made before the loop and stay out of the timing.
void compute_variable(benchmark::State& state, const OLECHAR* name) {
    bench::fixture f;
    platform::bstr item_name(name);
    auto obj = f.session->create_item("measured_temp", host::item_kind::variable).query<IDDVariable>();
    for (auto _ : state) {
        // Declared inside the loop, so each pass starts with an empty result and releases it
        // before the next.
        com_ptr<IDDVariable> result;
        f.model->ComputeVarAttrs(f.kernel.get(), f.component_model.get(), item_name.address(), obj.address(), result.put());
        benchmark::DoNotOptimize(result.get());
    }
}

void BM_ComputeVarAttrs_Known(benchmark::State& state) { compute_variable(state, OLESTR("measured_temp")); }
// Differs from the known name in letter case alone.
void BM_ComputeVarAttrs_Unknown(benchmark::State& state) { compute_variable(state, OLESTR("Measured_Temp")); }

void BM_InitVariables(benchmark::State& state) {
    bench::fixture f;
    com_ptr<IDDItemRefList> commands(&f.session->command_list()), relations(&f.session->relation_list());
    for (auto _ : state) {
        // Emptied each pass, inside the timing, so that registrations do not pile up from one pass
        // to the next.
        f.session->registry().clear();
        f.model->InitVariables(f.component_model.get(), commands.get(), relations.get());
    }
}

BENCHMARK(BM_ComputeVarAttrs_Known);
BENCHMARK(BM_ComputeVarAttrs_Unknown);
BENCHMARK(BM_InitVariables);

}  // namespace
