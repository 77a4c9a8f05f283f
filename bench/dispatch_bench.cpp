// Cost of the calls a host makes on every refresh: compute requests by name (found and not
// found) and the registration of all variables.
#include <benchmark/benchmark.h>

#include "platform/bstr.h"
#include "refhost/class_factories.h"
#include "refhost/loaded_module.h"
#include "refhost/session.h"

namespace {

using platform::com_ptr;

struct fixture {
    refhost::loaded_module module = refhost::loaded_module::load(refhost::find_module_file());
    std::unique_ptr<refhost::session> session;
    com_ptr<IDDDataModel> model;

    fixture() {
        refhost::register_host_classes();
        session = std::make_unique<refhost::session>();
        model = module.create_data_model();
        session->set_data_model(model);
        session->initialise();
    }
    ~fixture() {
        model = nullptr;
        session.reset();
    }
};

void compute_variable(benchmark::State& state, const OLECHAR* name) {
    fixture f;
    platform::bstr item_name(name);
    auto obj = f.session->create_item("measured_temp", host::item_kind::variable).query<IDDVariable>();
    com_ptr<IKernel> kernel(&f.session->kernel());
    com_ptr<IComponentModel> component_model(&f.session->component_model());
    for (auto _ : state) {
        com_ptr<IDDVariable> result;
        f.model->ComputeVarAttrs(kernel.get(), component_model.get(), item_name.address(), obj.address(), result.put());
        benchmark::DoNotOptimize(result.get());
    }
}

void BM_ComputeVarAttrs_Known(benchmark::State& state) { compute_variable(state, OLESTR("measured_temp")); }
void BM_ComputeVarAttrs_Unknown(benchmark::State& state) { compute_variable(state, OLESTR("Measured_Temp")); }

void BM_InitVariables(benchmark::State& state) {
    fixture f;
    com_ptr<IComponentModel> component_model(&f.session->component_model());
    com_ptr<IDDItemRefList> commands(&f.session->command_list()), relations(&f.session->relation_list());
    for (auto _ : state) {
        f.session->registry().clear();
        f.model->InitVariables(component_model.get(), commands.get(), relations.get());
    }
}

BENCHMARK(BM_ComputeVarAttrs_Known);
BENCHMARK(BM_ComputeVarAttrs_Unknown);
BENCHMARK(BM_InitVariables);

}  // namespace

BENCHMARK_MAIN();
