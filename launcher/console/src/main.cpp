// Entry point of KZM4Launcher-tui: the process's arguments, folder and streams to the launcher.
#include "kzm4/console/launcher.h"
#include "platform/console.h"
#include "platform/entry.h"
#include "platform/env.h"

int program_main(std::vector<std::string> args) {
  platform::ProcessStreams io;
  return kzm4::console::run_launcher(platform::arguments_after_name(std::move(args)),
                                     platform::program_folder(), io);
}
