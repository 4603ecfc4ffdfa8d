// The fake game's entry point on POSIX: arguments are already UTF-8 bytes.
#include <string>
#include <vector>

#include "fake_game.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return kzm4::standin::record_game_start(args);
}
