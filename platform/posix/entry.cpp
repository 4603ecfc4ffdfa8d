// The POSIX entry point: the arguments, the program's name first, are bytes already and go on
// as they are.
#include "platform/entry.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  return program_main(std::move(args));
}
