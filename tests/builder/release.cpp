// A release folder for forgeterm run as a program: the fake tools, their scripts, the run.
#include "release.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "extract_internal.h"
#include "fake_tools.h"
#include "kzm4/builder/extract.h"
#include "kzm4/builder/tools.h"
#include "platform/path.h"
#include "tools_internal.h"

namespace kzm4::test {

// dir_ is declared before program_ in the class, so the folder exists and its path is usable when
// forgeterm is installed into it.
Release::Release(std::string_view hint)
    : dir_(hint),
      program_(install_program("forgeterm", dir_.path(), "forgeterm" + std::string(exe_suffix()))) {
}

void Release::add_base_tools() { install_base_tools(path()); }

// The scripts are chosen by the tool's first argument. One cmake.exe, which comes from the base
// tools rather than being installed here, answers both "--preset" and "--build".
void Release::add_build_kit() {
  add_base_tools();
  const std::string xex = std::to_string(builder::USA_REV1_XEX_SIZE);
  std::string xiso = install_fake_tool(path(), "extract-xiso.exe");
  // The xex has exactly the USA Rev 1 size, so the extracted image passes the size check.
  write_tool_script(xiso, "-x",
                    "out Extracting default.xex\\n\n"
                    "file game/Kazmora4/default.xex " +
                        xex +
                        "\n"
                        "file game/Kazmora4/movies.afs 1000\n"
                        "out done\\n\n");
  std::string generator = install_fake_tool(path(), "vantrelrd.exe");
  // The generator must leave a sources file under generated, or the run reports that code
  // generation produced no sources.
  write_tool_script(generator, "codegen",
                    "out Translating 100 functions\\n\n"
                    "file generated/kzm4/sources.cmake 10\n"
                    "out   \\n\n");
  std::string cmake = platform::path_join(path(), "cmake.exe");
  write_tool_script(cmake, "--preset", "out -- Configuring done\\n\nout -- Generating done\\n\n");
  // The 5-byte executable and the 3-byte DLL are the sizes the full build test expects after
  // placing.
  write_tool_script(cmake, "--build",
                    "out [1/3] Building CXX object a.obj\\n\n"
                    "out [2/3] Building CXX object b.obj\\n\n"
                    "file out/build/win-amd64-relwithdebinfo-lean/kzm4retail.exe 5\n"
                    "file out/build/win-amd64-relwithdebinfo-lean/bin/vantrel.dll 3\n"
                    "out [3/3] Linking CXX executable kzm4retail.exe\\n\n");
}

// The file is created empty and then resized, so a size of 0 leaves it empty.
std::string Release::make_file(std::string_view relative, std::uint64_t size) const {
  std::string file = dir_ / relative;
  write_text(file, "");
  std::filesystem::resize_file(fs_path(file), size);
  return file;
}

platform::CapturedRun Release::run(std::vector<std::string> args, std::string_view input,
                                   std::optional<std::string> path) const {
  return run_as(program_, std::move(args), input, std::move(path));
}

platform::CapturedRun Release::run_as(std::string_view program, std::vector<std::string> args,
                                      std::string_view input,
                                      std::optional<std::string> path) const {
  // PATH is set only when a value is given; otherwise the request carries no set_env.
  platform::SpawnRequest request{std::string(program), std::move(args), "", std::nullopt};
  if (path) request.set_env = std::pair<std::string, std::string>{"PATH", *path};
  auto result = platform::run_captured(request, input);
  // A spawn failure is recorded as a non-fatal test failure, and an empty result is returned, so
  // the caller's expectations fail instead of reading an error as a value.
  if (!result) {
    ADD_FAILURE() << "cannot run forgeterm: " << result.error().text;
    return {};
  }
  return result.value();
}

// The first line must match BANNER in program_test.cpp, and the Visual Studio row must match
// vs_row there.
std::string banner_with_visual_studio_missing() {
  return "KZM4 compiler - needs your own USA / Europe Rev 1 disc dump.\n"
         "\nMissing build tools:\n"
         "  - " +
         builder::VISUAL_STUDIO_TOOL.name + "\n    " + builder::VISUAL_STUDIO_TOOL.hint + "\n";
}

}  // namespace kzm4::test
