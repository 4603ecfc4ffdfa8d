// Benchmarks of the build tool: the logged child runner against a bare pipe-to-file loop, the
// folder size walk and the check before clearing against a plain walk, and the progress line.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "kzm4/builder/console.h"
#include "kzm4/builder/extract.h"
#include "kzm4/builder/runner.h"
#include "platform/env.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "runner_fixture.h"

namespace {

namespace fs = std::filesystem;

kzm4::bench::RunnerFixture& runner_fixture() {
  static kzm4::bench::RunnerFixture f;
  return f;
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// run_logged: every line to compiler.log (one write per read of a pipe) and through a handler.
void BM_RunLogged(benchmark::State& state, const std::string& stream) {
  auto& f = runner_fixture();
  const long lines = state.range(0);
  f.script(stream, lines);
  for (auto _ : state) {
    f.fresh_file("compiler.log");
    long handled = 0;
    auto failed = kzm4::builder::run_logged(
        f.folder, {f.tool, {stream}, f.folder},
        [&handled](const std::string& line) { handled += !line.empty(); });
    if (failed || handled != lines) state.SkipWithError("the run failed");
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

// The floor: one thread reads the child's standard output and writes each line to a file.
void BM_BareLoop(benchmark::State& state) {
  auto& f = runner_fixture();
  const long lines = state.range(0);
  f.script("out", lines);
  for (auto _ : state) {
    if (kzm4::bench::bare_loop(f, f.fresh_file("bare.log")) != lines) {
      state.SkipWithError("lines lost");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

BENCHMARK(BM_BareLoop)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RunLogged, stdout_only, std::string("out"))
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Growing line counts: peak memory must stay where it was.
BENCHMARK_CAPTURE(BM_RunLogged, both_streams, std::string("both"))
    ->Arg(250000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 20,000 files in 200 folders of 100.
struct TreeFixture {
  std::string folder;
  TreeFixture() {
    folder = platform::path_join(platform::temp_folder().value_or("/tmp/"),
                                 "kzm4-bench-tree-" + std::to_string(std::random_device{}()));
    for (int d = 0; d < 200; ++d) {
      fs::path sub = fs::path(folder) / ("d" + std::to_string(d / 20)) / ("s" + std::to_string(d));
      fs::create_directories(sub);
      for (int i = 0; i < 100; ++i) {
        std::ofstream(sub / ("f" + std::to_string(i) + ".bin")) << std::string(i + d, 'x');
      }
    }
  }
  ~TreeFixture() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

TreeFixture& tree() {
  static TreeFixture t;
  return t;
}

void BM_FolderSize(benchmark::State& state) {
  const std::string& folder = tree().folder;
  for (auto _ : state) benchmark::DoNotOptimize(kzm4::builder::folder_size(folder));
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_FolderSize)->Unit(benchmark::kMillisecond);

// A plain walk that adds up the sizes, as du -sb does.
void BM_PlainWalk(benchmark::State& state) {
  const std::string& folder = tree().folder;
  for (auto _ : state) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) total += entry.file_size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

// The check before game\ is cleared, for an image outside it: on POSIX it walks the tree as
// removal does, to know every entry that clearing would delete.
void BM_ClearingCheck(benchmark::State& state) {
  const std::string& folder = tree().folder;
  const std::string image = folder + "-disc.iso";
  std::ofstream(image) << "disc";
  for (auto _ : state) {
    auto reaches = platform::clearing_reaches(folder, image);
    if (!reaches.ok() || reaches.value()) {
      state.SkipWithError("the image is outside");
      break;
    }
  }
  fs::remove(image);
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_ClearingCheck)->Unit(benchmark::kMillisecond);

class NullStreams final : public kzm4::builder::ConsoleStreams {
 public:
  void write_out(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  void write_err(std::string_view) override {}
  void flush_out() override {}
  std::optional<std::string> read_line() override { return std::nullopt; }
};

// One report per build output line: a new message each time, ASCII or not.
void BM_PrintProgress(benchmark::State& state) {
  NullStreams streams;
  kzm4::builder::ConsoleProgress progress(streams);
  std::vector<std::string> messages;
  for (int i = 0; i < 64; ++i) {
    messages.push_back("Compiling " + std::to_string(i) + "/340  Building CXX object " +
                       (state.range(0) ? "Spiele/Büro/中文/" : "src/") +
                       "generated/kzm4/recompiled_" + std::to_string(i) + ".cpp.obj");
  }
  size_t i = 0;
  for (auto _ : state) {
    const size_t at = i++ % messages.size();
    progress.report(messages[at], 0.56f + 0.001f * static_cast<float>(at));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintProgress)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
