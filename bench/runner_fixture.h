// The runner benchmarks' shared parts: a folder with the fake tool as the child, and the floor.
#pragma once

#include <string>

namespace kzm4::bench {

// A fresh folder under the temporary folder with the fake tool in it as tool.exe; removed at
// the end. The fake tool is the one built next to the benchmark.
struct RunnerFixture {
  RunnerFixture();
  ~RunnerFixture();
  RunnerFixture(const RunnerFixture&) = delete;
  RunnerFixture& operator=(const RunnerFixture&) = delete;

  // The tool's script for the first argument `stream`: `count` lines of 80 bytes on it
  // ("out", "err", or "both" alternating).
  void script(const std::string& stream, long count) const;
  // The path of `name` in the folder, with no file there any more.
  std::string fresh_file(const std::string& name) const;

  std::string folder;
  std::string tool;
};

// The floor of the runner: one thread reads the tool's standard output (started with the
// argument "out") and appends each line to `log` with one write of its own. The lines read, or
// -1 when the file or the tool cannot be opened or started.
long bare_loop(const RunnerFixture& fixture, const std::string& log);

}  // namespace kzm4::bench
