// Entry point of forgeterm: the process's arguments, folder and streams to the build tool.
#include <string>
#include <vector>

#include "kzm4/builder/console.h"
#include "platform/env.h"

int main(int argc, char** argv) {
  std::vector<std::string> args{argc > 0 ? argv[0] : ""};
  for (std::string& arg : platform::command_line_args(argc, argv)) args.push_back(std::move(arg));
  kzm4::builder::ProcessStreams streams;
  return kzm4::builder::run_forgeterm(args, platform::program_folder(), streams);
}
