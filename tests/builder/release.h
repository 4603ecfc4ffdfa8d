// A release folder for forgeterm run as a program: the fake tools, their scripts, the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "test_support.h"

namespace kzm4::test {

class Release {
 public:
  explicit Release(std::string_view hint = "kzm4-forgeterm");

  const std::string& path() const { return dir_.path(); }
  std::string operator/(std::string_view part) const { return dir_ / part; }
  std::string log() const { return read_text(dir_ / "compiler.log").value_or("<no log>"); }

  // The base tools and Git: then only Visual Studio is missing (always, on Linux).
  void add_base_tools();
  // Everything a build needs: the base tools, extract-xiso, the generator and cmake's scripts.
  void add_build_kit();
  // A sparse file of that size.
  std::string make_file(std::string_view relative, std::uint64_t size) const;

  // Runs forgeterm with these arguments and standard input; PATH replaced when given.
  platform::CapturedRun run(std::vector<std::string> args, std::string_view input = "",
                            std::optional<std::string> path = std::nullopt) const;
  // The same, with forgeterm started by another path to it (through a link, say).
  platform::CapturedRun run_as(std::string_view program, std::vector<std::string> args,
                               std::string_view input = "",
                               std::optional<std::string> path = std::nullopt) const;

 private:
  TempDir dir_;
  std::string program_;
};

// What stdout and stderr show before the pipeline when only Visual Studio is missing.
std::string banner_with_visual_studio_missing();
inline constexpr std::string_view CONTINUING =
    "\nContinuing anyway. If the build cannot find the MSVC headers, install the above.\n";

}  // namespace kzm4::test
