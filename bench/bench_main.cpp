// The benchmark program's entry: runs the selected measurements as Google Benchmark does, then sums
// up the whole-model figures in one line when they ran:
//   sweep/replay R; own allocations per sweep A, per method run M; 2 threads S× of 1
// (M: the more of the two method runs measured for it, reset_measured_unit offline and
// __XDL__init_download online).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/json_writing_bench.h"

namespace {

// The console's report, with the figures the summary needs kept aside.
class summary_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            const std::string name = run.run_name.str();
            for (const auto& [counter, value] : run.counters) counters_[name][counter] = value.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print_summary() const {
        const std::optional<double> ratio = counter_of("BM_sweep_over_replay", "ratio");
        if (!ratio) return;
        const double per_sweep = counter_of("BM_full_sweep", "allocations").value_or(-1);
        double per_method = -1;
        for (const char* method : {"BM_reset_measured_unit_offline", "BM_init_download_online"})
            if (std::optional<double> count = counter_of(method, "allocations"); count && *count > per_method) per_method = *count;
        const std::optional<double> scaling = counter_of("BM_apartments/min_time:3.000/real_time", "scaling");
        std::printf("sweep/replay %.3f; own allocations per sweep %.0f, per method run %.0f; 2 threads %.2f\xC3\x97 of 1\n", *ratio,
                    per_sweep, per_method, scaling.value_or(0.0));
    }

private:
    std::optional<double> counter_of(const std::string& name, const std::string& counter) const {
        auto found = counters_.find(name);
        if (found == counters_.end()) return std::nullopt;
        auto value = found->second.find(counter);
        return value == found->second.end() ? std::nullopt : std::optional<double>(value->second);
    }

    std::map<std::string, std::map<std::string, double>> counters_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::register_json_writing_benchmark();
    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.print_summary();
    return 0;
}
