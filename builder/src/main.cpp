// Entry point of forgeterm: the process's arguments, folder and streams to the build tool.
#include "kzm4/builder/forgeterm.h"
#include "platform/console.h"
#include "platform/entry.h"
#include "platform/env.h"

int program_main(std::vector<std::string> args) {
  platform::ProcessStreams streams;
  return kzm4::builder::run_forgeterm(args, platform::program_folder(), streams);
}
