// Benchmarks of the launcher window: one headless frame (update and render) of each tab, to set
// beside the core's per-frame work in core_bench.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "kzm4/gui/headless.h"
#include "kzm4/gui/launcher_app.h"
#include "platform/env.h"
#include "platform/path.h"

namespace {

namespace fs = std::filesystem;
using kzm4::gui::Tab;

// A release folder with a play and a developer build, so that every tab is there.
struct Release {
  std::string folder;
  Release() {
    folder = platform::path_join(platform::temp_folder().value_or("/tmp/"),
                                 "kzm4-gui-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(fs::path(folder) / "game");
    fs::create_directories(fs::path(folder) / "dev");
    std::ofstream(fs::path(folder) / "kzm4retail.exe") << "exe";
    std::ofstream(fs::path(folder) / "dev" / "kzm4retail.exe") << "exe";
    std::ofstream(fs::path(folder) / "game" / "default.xex") << "xex";
  }
  ~Release() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

void BM_frame(benchmark::State& state) {
  Release release;
  kzm4::gui::Headless headless;
  kzm4::gui::LauncherApp app(release.folder);
  app.tab = static_cast<Tab>(state.range(0));
  headless.frame().set_monitor_size(kzm4::gui::Size{2560, 1440});
  headless.step(app, 4);
  for (auto _ : state) headless.step(app);
  state.SetLabel(std::array{"Display", "Graphics", "Input", "Debug", "Paths"}[state.range(0)]);
}
BENCHMARK(BM_frame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
