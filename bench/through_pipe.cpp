// Runs a program with its standard output on a pipe that this drains into a file, one write per
// read, for bench/runner_speed.sh: the floor of forgeterm's build step when the tool's lines go
// into a pipe, as they do in forgeterm, and forgeterm itself with its output on a pipe.
// Usage: through_pipe OUT PROGRAM [ARGS...]   (standard input empty, standard error inherited;
//        the exit code is the program's)
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/entry.h"
#include "platform/fs.h"
#include "platform/process.h"

int program_main(std::vector<std::string> argv) {
  std::vector<std::string> args = platform::arguments_after_name(std::move(argv));
  if (args.size() < 2) {
    platform::write_stderr("usage: through_pipe OUT PROGRAM [ARGS...]\n");
    return 2;
  }
  auto out = platform::AppendFile::open(args[0], true);
  if (!out) {
    platform::write_stderr(out.error().text + "\n");
    return 2;
  }
  platform::SpawnRequest request{args[1], {args.begin() + 2, args.end()}, "", {}};
  auto child = platform::Child::start(
      request, {platform::Stdio::Null, platform::Stdio::Pipe, platform::Stdio::Inherit});
  if (!child) {
    platform::write_stderr(child.error().text + "\n");
    return 2;
  }
  std::vector<char> buffer(8192);
  for (;;) {
    auto n = child.value().out().read(buffer.data(), buffer.size());
    if (!n || n.value() == 0) break;
    (void)out.value().write(std::string_view(buffer.data(), n.value()));
  }
  auto code = child.value().wait();
  return code ? code.value() : 2;
}
