// Time per method run through the reference host (the host's run set-up, its service calls and the
// module's body), with the module's own heap allocations per run ("allocations", counted only
// while the module's ExecuteMethodBody runs outside host calls) and everything else the run
// allocated ("host_allocations": the host's run, its objects and service calls, and the commands
// it computes and frames).
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench/allocation_count.h"
#include "bench/bench_fixture.h"
#include "hart/link.h"
#include "platform/unknown_object.h"
#include "simulator/device.h"

namespace {

using bench::com_ptr;

// The module's data model as the session sees it, counting the module's own allocations while
// ExecuteMethodBody runs; every other request passes through untouched.
class counting_model final : public platform::unknown_object<IDDDataModel> {
public:
    explicit counting_model(com_ptr<IDDDataModel> inner) : inner_(std::move(inner)) {}

#define QRV_FORWARD_INIT(op) \
    STDMETHOD(op)(IComponentModel* c, IDDItemRefList* commands, IDDItemRefList* relations) override { return inner_->op(c, commands, relations); }
    QRV_FORWARD_INIT(InitVariables)
    QRV_FORWARD_INIT(InitCommands)
    QRV_FORWARD_INIT(InitMenus)
    QRV_FORWARD_INIT(InitEditDisplays)
    QRV_FORWARD_INIT(InitMethods)
    QRV_FORWARD_INIT(InitRelations)
    QRV_FORWARD_INIT(InitArrays)
    QRV_FORWARD_INIT(InitCollections)
#undef QRV_FORWARD_INIT

#define QRV_FORWARD_COMPUTE(op, Item, Result) \
    STDMETHOD(op)(IKernel* k, IComponentModel* c, BSTR* name, Item** obj, Result* result) override { return inner_->op(k, c, name, obj, result); }
    QRV_FORWARD_COMPUTE(ComputeVarAttrs, IDDVariable, IDDVariable*)
    QRV_FORWARD_COMPUTE(ComputeVarType, IDDVariable, IDDVariable*)
    QRV_FORWARD_COMPUTE(ComputeVarValidity, IDDVariable, VARIANT_BOOL)
    QRV_FORWARD_COMPUTE(ComputeCmdAttrs, IDDHartCommand, IDDHartCommand*)
    QRV_FORWARD_COMPUTE(ComputeMenuAttrs, IDDMenu, IDDMenu*)
    QRV_FORWARD_COMPUTE(ComputeEditDisplayAttrs, IUnknown, IUnknown*)
    QRV_FORWARD_COMPUTE(ComputeMethodAttrs, IDDMethod, IDDMethod*)
    QRV_FORWARD_COMPUTE(ComputeMethodValidity, IDDMethod, VARIANT_BOOL)
    QRV_FORWARD_COMPUTE(ComputeRefreshSpecifier, IDDRefreshRelation, IDDRefreshRelation*)
    QRV_FORWARD_COMPUTE(ComputeUnitSpecifier, IDDUnitRelation, IDDUnitRelation*)
    QRV_FORWARD_COMPUTE(ComputeWriteAsOneSpecifier, IUnknown, IUnknown*)
    QRV_FORWARD_COMPUTE(ComputeArrayAttrs, IDDArray, IDDArray*)
    QRV_FORWARD_COMPUTE(ComputeCollectionAttrs, IDDItemCollection, IDDItemCollection*)
#undef QRV_FORWARD_COMPUTE

    STDMETHOD(ExecuteMethodBody)(IKernel* k, IComponentModel* c, BSTR* name, IUnknown** obj, VARIANT_BOOL* in_abort) override {
        bench::counting_allocations counting;
        return inner_->ExecuteMethodBody(k, c, name, obj, in_abort);
    }
    STDMETHOD(GetCompilerAttrs)(IKeyedCollection** result) override { return inner_->GetCompilerAttrs(result); }

    STDMETHOD(GetTypeInfoCount)(UINT* count) override { return inner_->GetTypeInfoCount(count); }
    STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) override { return inner_->GetTypeInfo(index, locale, info); }
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
        return inner_->GetIDsOfNames(riid, names, count, locale, ids);
    }
    STDMETHOD(Invoke)(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                      UINT* argument_error) override {
        return inner_->Invoke(member, riid, locale, flags, parameters, result, exception, argument_error);
    }

private:
    com_ptr<IDDDataModel> inner_;
};

// The fixture's session with the counting data model, on the factory data set with the given
// online mode, connected to a factory device over the in-process link.
struct method_fixture : bench::fixture {
    simulator::device device;
    hart::in_process_link link{device};

    explicit method_fixture(SHORT online_mode) {
        // A session of its own, initialised through the counting model.
        kernel = nullptr;
        component_model = nullptr;
        session = std::make_unique<refhost::session>(refhost::factory_data_set());
        session->set_data_model(platform::make_object<counting_model>(model));
        session->initialise();
        kernel = com_ptr<IKernel>(&session->kernel());
        component_model = com_ptr<IComponentModel>(&session->component_model());
        session->set_value("__XDL__OnlineMode", platform::variant::from_i2(online_mode));
        session->connect(link);
    }
    ~method_fixture() { session->disconnect(); }
};

// One method run again and again on the same data set and device. The first run is not measured:
// it computes the variables and commands the body reaches for the first time.
void measure_run(benchmark::State& state, method_fixture& f, const char* method_name) {
    refhost::item_object* method = f.session->find(method_name, host::item_kind::method);
    if (!method) throw std::runtime_error(std::string("no method ") + method_name);
    f.session->execute_method(*method);
    f.session->methods().exchanges.clear();
    const std::uint64_t own_before = bench::module_allocations();
    const std::uint64_t all_before = bench::all_allocations();
    for (auto _ : state) {
        bench::counting_all_allocations counting;
        f.session->execute_method(*method);
    }
    const auto own = static_cast<double>(bench::module_allocations() - own_before);
    const auto all = static_cast<double>(bench::all_allocations() - all_before);
    state.counters["allocations"] = benchmark::Counter(own, benchmark::Counter::kAvgIterations);
    state.counters["host_allocations"] = benchmark::Counter(all - own, benchmark::Counter::kAvgIterations);
    state.counters["exchanges"] =
        benchmark::Counter(static_cast<double>(f.session->methods().exchanges.size()), benchmark::Counter::kAvgIterations);
}

// Offline, thermocouple K in degF: the unit read twice, the range converted and put, one save.
void BM_reset_measured_unit_offline(benchmark::State& state) {
    method_fixture f(0);
    f.session->set_value("sensor_type", platform::variant::from_i2(16));
    f.session->set_value("measured_unit", platform::variant::from_i2(33));
    measure_run(state, f, "reset_measured_unit");
}

// Online against the simulated device, unlocked device and data set: commands 0, 15 and 15.
void BM_init_download_online(benchmark::State& state) {
    method_fixture f(1);
    measure_run(state, f, "__XDL__init_download");
}

// Online: two writes through command 145.
void BM_reset_indicators_online(benchmark::State& state) {
    method_fixture f(1);
    measure_run(state, f, "Method_ResetIndicators");
}

// The body that hands a byte string and the variable's name as a real string to CallBuiltin: the
// allocations those need are the module's by design.
void BM_loc_product_code_offline(benchmark::State& state) {
    method_fixture f(0);
    measure_run(state, f, "method_loc_product_code");
}

BENCHMARK(BM_reset_measured_unit_offline);
BENCHMARK(BM_init_download_online);
BENCHMARK(BM_reset_indicators_online);
BENCHMARK(BM_loc_product_code_offline);

}  // namespace
