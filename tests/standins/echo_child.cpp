// A stand-in child for captured runs: echoes its arguments and standard input, exits as told.
//
// Every argument goes to standard error as "arg[...]"; every line of standard input goes to
// standard output as "[...]" and to standard error as "<...>". The first argument, when it is a
// number, is the exit code; when it is "raise", the child ends by SIGTERM, as a crashed or
// killed program does, before it reads anything.
#include <charconv>
#include <csignal>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/entry.h"

int program_main(std::vector<std::string> argv) {
  const std::vector<std::string> args = platform::arguments_after_name(std::move(argv));
  int exit_code = 0;
  if (!args.empty()) {
    std::from_chars(args[0].data(), args[0].data() + args[0].size(), exit_code);
  }
  for (const auto& arg : args) platform::write_stderr("arg[" + arg + "]\n");
  if (!args.empty() && args[0] == "raise") std::raise(SIGTERM);
  while (auto line = platform::read_stdin_line()) {
    platform::write_stdout("[" + *line + "]\n");
    platform::write_stderr("<" + *line + ">\n");
  }
  return exit_code;
}
