// The runner benchmarks' shared parts: a folder with the fake tool as the child, and the floor.
#include "runner_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/env.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/process.h"

namespace kzm4::bench {
namespace {

namespace fs = std::filesystem;

// Builds the path from the UTF-8 bytes through std::u8string, so non-ASCII folder names are read
// as UTF-8 and not in the native narrow encoding.
fs::path fs_path(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

RunnerFixture::RunnerFixture() {
  // The random_device number in the name makes a clash with another run's folder unlikely; with no
  // temporary folder known, /tmp/ is used.
  folder = platform::path_join(platform::temp_folder().value_or("/tmp/"),
                               "kzm4-bench-runner-" + std::to_string(std::random_device{}()));
  fs::create_directories(fs_path(folder));
  tool = platform::path_join(folder, "tool.exe");
  // copy_file throws if tool.exe already exists, so this relies on the folder being new.
  fs::copy_file(fs_path(platform::path_join(platform::program_folder(),
                                            std::string("fake_tool") + KZM4_EXE_SUFFIX)),
                fs_path(tool));
}

RunnerFixture::~RunnerFixture() {
  std::error_code ec;
  fs::remove_all(fs_path(folder), ec);
}

void RunnerFixture::script(const std::string& stream, long count) const {
  // For stream "out" and count 1000 this writes "lines out 1000 80" to tool.exe.out.script.
  std::ofstream(fs_path(tool + "." + stream + ".script"))
      << "lines " << stream << " " << count << " 80\n";
}

std::string RunnerFixture::fresh_file(const std::string& name) const {
  std::string path = platform::path_join(folder, name);
  std::error_code ec;
  // The error_code form turns a missing file into no error.
  fs::remove(fs_path(path), ec);
  return path;
}

long bare_loop(const RunnerFixture& fixture, const std::string& log) {
  auto file = platform::AppendFile::open(log);
  auto child =
      platform::Child::start({fixture.tool, {"out"}, fixture.folder, {}},
                             {platform::Stdio::Null, platform::Stdio::Pipe, platform::Stdio::Null});
  if (!file || !child) return -1;
  char buffer[8192];
  std::string pending;
  long count = 0;
  // `pending` carries a line cut by a read boundary into the next read; text after the last
  // newline is never written or counted.
  for (;;) {
    auto n = child.value().out().read(buffer, sizeof buffer);
    // A read error and end of stream (zero bytes) both end the loop.
    if (!n || n.value() == 0) break;
    const char* at = buffer;
    const char* end = buffer + n.value();
    while (const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
      const char* newline = static_cast<const char*>(found);
      pending.append(at, newline + 1);
      (void)file.value().write(pending);
      pending.clear();
      ++count;
      at = newline + 1;
    }
    pending.append(at, end);
  }
  (void)child.value().wait();
  return count;
}

}  // namespace kzm4::bench
