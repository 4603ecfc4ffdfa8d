// Windows: ';' between PATH pieces, the installers' fixed folders and Visual Studio's roots.
#include <array>

#include "kzm4/builder/host.h"

namespace kzm4::builder {
namespace {

// Searched by find_tool after the program folder and before PATH, each tool under both Program
// Files roots.
constexpr std::array<std::string_view, 8> FIXED_TOOL_DIRS = {
    "C:\\Program Files\\7-Zip",      "C:\\Program Files (x86)\\7-Zip",
    "C:\\Program Files\\CMake\\bin", "C:\\Program Files (x86)\\CMake\\bin",
    "C:\\Program Files\\LLVM\\bin",  "C:\\Program Files (x86)\\LLVM\\bin",
    "C:\\Program Files\\Git\\cmd",   "C:\\Program Files (x86)\\Git\\cmd",
};

constexpr std::array<std::string_view, 2> VS_ROOTS = {
    "C:\\Program Files\\Microsoft Visual Studio",
    "C:\\Program Files (x86)\\Microsoft Visual Studio",
};

}  // namespace

const HostFacts& host_facts() {
  // A static local, built once on first use. Its spans point at the namespace-scope arrays above,
  // which live for the whole program.
  static const HostFacts facts{';', FIXED_TOOL_DIRS, VS_ROOTS, "winget"};
  return facts;
}

}  // namespace kzm4::builder
