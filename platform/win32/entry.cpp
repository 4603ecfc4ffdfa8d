// The Windows entry point: the C runtime splits the wide command line (-municode) by the rules
// that the quoting of child command lines follows; the arguments, the program's name first, go
// on as UTF-8.
#include "platform/entry.h"

#include "utf16.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(platform::win32::to_utf8(argv[i]));
  return program_main(std::move(args));
}
