// The logged child runner against its floor, in lines per second, timed by the clock alone:
// built for both systems, so that it runs under wine too (bench/runner_speed.sh).
// Usage: runner_speed [LINES] [ROUNDS]   (1000000 lines, 3 rounds; the best round counts)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "kzm4/builder/runner.h"
#include "platform/console.h"
#include "platform/entry.h"
#include "platform/path.h"
#include "runner_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void print(const char* format, double a, double b = 0, double c = 0) {
  char line[160];
  std::snprintf(line, sizeof line, format, a, b, c);
  platform::write_stdout(line);
}

}  // namespace

int program_main(std::vector<std::string> argv) {
  const std::vector<std::string> args = platform::arguments_after_name(std::move(argv));
  const long lines = args.size() > 0 ? std::stol(args[0]) : 1000000;
  const int rounds = args.size() > 1 ? std::stoi(args[1]) : 3;
  kzm4::bench::RunnerFixture fixture;
  fixture.script("out", lines);

  // Rounds of both in turn, so that a slow spell of the machine hits both alike.
  double floor_best = 0, runner_best = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::string bare_log = fixture.fresh_file("bare.log");
    Clock::time_point start = Clock::now();
    if (kzm4::bench::bare_loop(fixture, bare_log) != lines) {
      platform::write_stderr("the bare loop lost lines\n");
      return 1;
    }
    floor_best = std::max(floor_best, static_cast<double>(lines) / seconds_since(start));

    fixture.fresh_file("compiler.log");
    long handled = 0;
    start = Clock::now();
    auto failed = kzm4::builder::run_logged(fixture.folder, {fixture.tool, {"out"}, fixture.folder},
                                            [&handled](const std::string&) { ++handled; });
    if (failed || handled != lines) {
      platform::write_stderr("the run failed\n");
      return 1;
    }
    runner_best = std::max(runner_best, static_cast<double>(lines) / seconds_since(start));
  }
  print("%.0f lines, best of %.0f rounds\n", static_cast<double>(lines), rounds);
  print("floor (bare loop, one write per line): %12.0f lines/s\n", floor_best);
  print("run_logged:                            %12.0f lines/s, %.2f of the floor\n", runner_best,
        runner_best / floor_best);
  return 0;
}
