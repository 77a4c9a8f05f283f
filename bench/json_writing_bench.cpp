// What `qrv410 dump --json` spends on JSON beyond computing the items: building a document of the
// dump's size and shape and writing it out. The document is the tool's own dump, read from the file
// that QRV_DUMP_JSON names (scripts/bench.sh writes it); without it the measurement is not run.
#include "bench/json_writing_bench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace bench {
namespace {

void BM_dump_json_writing(benchmark::State& state, const nlohmann::json& document) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        nlohmann::json built = document;  // every node and text made anew, as the dump makes them
        std::ostringstream out;
        out << built.dump(2) << '\n';
        bytes = out.view().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

void register_json_writing_benchmark() {
    const char* file = std::getenv("QRV_DUMP_JSON");
    if (!file || !*file) return;
    std::ifstream in(file);
    if (!in) throw std::runtime_error(std::string("cannot read ") + file);
    static const nlohmann::json document = nlohmann::json::parse(in);
    benchmark::RegisterBenchmark("BM_dump_json_writing", [](benchmark::State& state) { BM_dump_json_writing(state, document); })
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
