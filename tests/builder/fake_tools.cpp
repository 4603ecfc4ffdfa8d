// Test helpers for the build tool: the fake tool installed under a name, its script and calls.
#include "fake_tools.h"

#include <sstream>

#include "test_support.h"

namespace kzm4::test {

// Copies the "fake_tool" program in under `file_name`; a non-empty script goes to "<tool>.script",
// and an empty one writes no script file.
std::string install_fake_tool(std::string_view folder, std::string_view file_name,
                              std::string_view script) {
  std::string tool = install_program("fake_tool", folder, file_name);
  if (!script.empty()) write_text(tool + ".script", script);
  return tool;
}

// The file is named after the tool and argument; for example, cmake.exe with "--build" reads
// "cmake.exe.--build.script".
void write_tool_script(std::string_view tool, std::string_view first_arg, std::string_view script) {
  write_text(std::string(tool) + "." + std::string(first_arg) + ".script", script);
}

// Each line of "<tool>.calls" is one JSON record. A missing file gives an empty list, and a line
// that does not parse becomes a discarded value rather than throwing.
std::vector<nlohmann::json> tool_calls(std::string_view tool) {
  std::vector<nlohmann::json> calls;
  auto text = read_text(std::string(tool) + ".calls");
  if (!text) return calls;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    calls.push_back(nlohmann::json::parse(line, nullptr, false));
  }
  return calls;
}

void install_base_tools(std::string_view folder) {
  // Five names, each installed with no script.
  for (const char* name : {"7z.exe", "cmake.exe", "ninja.exe", "clang++.exe", "git.exe"}) {
    install_fake_tool(folder, name);
  }
}

// Keeps the order of the reports.
std::vector<std::string> RecordingSink::messages() const {
  std::vector<std::string> out;
  for (const auto& r : reports) out.push_back(r.message);
  return out;
}

}  // namespace kzm4::test
