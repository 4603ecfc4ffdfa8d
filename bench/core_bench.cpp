// Benchmarks of what the windowed launcher does on every frame, and of launcher.json I/O.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "kzm4/config.h"
#include "kzm4/detect.h"
#include "kzm4/keys.h"
#include "kzm4/presets.h"
#include "kzm4/settings.h"
#include "platform/env.h"
#include "platform/path.h"

namespace {

namespace fs = std::filesystem;

// A release folder with a build, and the full configuration a launcher holds after start-up.
struct Fixture {
  std::string folder;
  kzm4::Config config;

  Fixture() {
    folder = platform::path_join(platform::temp_folder().value_or("/tmp/"),
                                 "kzm4-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(fs::path(folder) / "game");
    std::ofstream(fs::path(folder) / "kzm4retail.exe") << "exe";
    std::ofstream(fs::path(folder) / "game" / "default.xex") << "xex";
    config = kzm4::prepare_config(folder);
    kzm4::apply_preset(config, "Quality");
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_all_settings(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kzm4::all_settings());
}
BENCHMARK(BM_all_settings);

void BM_graphics_settings(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kzm4::graphics_settings());
}
BENCHMARK(BM_graphics_settings);

void BM_matching_preset(benchmark::State& state) {
  const auto& config = fixture().config;
  for (auto _ : state) benchmark::DoNotOptimize(kzm4::matching_preset(config));
}
BENCHMARK(BM_matching_preset);

// One key-binding row's conflict check; the Debug tab runs it for each of its seven rows.
void BM_key_owner(benchmark::State& state) {
  const auto& config = fixture().config;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kzm4::key_owner(config, "bind_kzm4_mark", "F9"));
  }
}
BENCHMARK(BM_key_owner);

void BM_has_build(benchmark::State& state) {
  const auto& config = fixture().config;
  for (auto _ : state) benchmark::DoNotOptimize(kzm4::has_build(config));
}
BENCHMARK(BM_has_build);

// The whole per-frame set of the windowed launcher with the Debug tab open (its heaviest tab):
// the tab's rows, the preset row, seven conflict checks and the build status.
void BM_frame_debug_tab(benchmark::State& state) {
  const auto& config = fixture().config;
  for (auto _ : state) {
    auto rows = kzm4::debug_settings();
    benchmark::DoNotOptimize(kzm4::matching_preset(config));
    for (const auto& row : rows) {
      if (row.kind != kzm4::SettingKind::Key) continue;
      auto value = config.game.find(std::string(row.key));
      benchmark::DoNotOptimize(kzm4::key_owner(config, row.key, value->second));
    }
    benchmark::DoNotOptimize(kzm4::all_settings());
    benchmark::DoNotOptimize(kzm4::has_build(config));
  }
}
BENCHMARK(BM_frame_debug_tab);

void BM_save_config(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) kzm4::save_config(f.folder, f.config);
}
BENCHMARK(BM_save_config);

void BM_load_config(benchmark::State& state) {
  const auto& f = fixture();
  kzm4::save_config(f.folder, f.config);
  for (auto _ : state) benchmark::DoNotOptimize(kzm4::load_config(f.folder));
}
BENCHMARK(BM_load_config);

}  // namespace

BENCHMARK_MAIN();
