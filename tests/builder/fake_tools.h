// Test helpers for the build tool: the fake tool installed under a name, its script and calls.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "kzm4/builder/progress.h"

namespace kzm4::test {

// Copies the fake tool into `folder` as `file_name` and gives it `script` (may be empty).
std::string install_fake_tool(std::string_view folder, std::string_view file_name,
                              std::string_view script = "");
// The script the tool plays when its first argument is `first_arg`.
void write_tool_script(std::string_view tool, std::string_view first_arg, std::string_view script);
// Every start of the tool so far, oldest first.
std::vector<nlohmann::json> tool_calls(std::string_view tool);

// A release folder's tool set: the four base tools and Git, so only Visual Studio is missing.
void install_base_tools(std::string_view folder);

// Keeps every report of the pipeline.
class RecordingSink final : public builder::ProgressSink {
 public:
  struct Report {
    std::string message;
    float fraction;
  };
  void report(std::string_view message, float fraction) override {
    reports.push_back({std::string(message), fraction});
  }
  std::vector<std::string> messages() const;
  std::vector<Report> reports;
};

}  // namespace kzm4::test
