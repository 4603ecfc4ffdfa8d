// Entry point of KZM4Launcher-tui: the process's arguments, folder and streams to the launcher.
#include "kzm4/console/console_io.h"
#include "kzm4/console/launcher.h"
#include "platform/entry.h"
#include "platform/env.h"

int program_main(std::vector<std::string> args) {
  kzm4::console::ProcessConsoleIo io;
  return kzm4::console::run_launcher(platform::arguments_after_name(std::move(args)),
                                     platform::program_folder(), io);
}
