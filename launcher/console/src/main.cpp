// Entry point of KZM4Launcher-tui: the process's arguments, folder and streams to the launcher.
#include "kzm4/console/console_io.h"
#include "kzm4/console/launcher.h"
#include "platform/env.h"

int main(int argc, char** argv) {
  kzm4::console::ProcessConsoleIo io;
  return kzm4::console::run_launcher(platform::command_line_args(argc, argv),
                                     platform::program_folder(), io);
}
