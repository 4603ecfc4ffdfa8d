// The build pipeline: log header, extraction, staging, code generation, CMake, placing files.
#include "kzm4/builder/pipeline.h"

#include <array>

#include "kzm4/builder/extract.h"
#include "kzm4/builder/runner.h"
#include "kzm4/builder/tools.h"
#include "kzm4/text.h"
#include "pipeline_internal.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "to_u32.h"

namespace kzm4::builder {
namespace {

using platform::path_join;

// This one name serves the configure run, the build run and the build folder's name, so all three
// stay in step.
constexpr std::string_view CMAKE_PRESET = "win-amd64-relwithdebinfo-lean";

// out/build joined with the preset: the CMake build folder below the program folder.
std::string build_folder(std::string_view program_folder) {
  // For program folder P this gives P/out/build/win-amd64-relwithdebinfo-lean, where the
  // executable and the DLLs are looked for.
  return path_join(path_join(program_folder, "out/build"), CMAKE_PRESET);
}

// Its existence is what counts as "generated code present". It is checked before codegen to skip
// it, and again after to confirm the run produced sources.
std::string sources_marker(std::string_view program_folder) {
  return path_join(program_folder, "generated/kzm4/sources.cmake");
}

std::optional<std::string> pick_generator(std::string_view program_folder) {
  // The first candidate that exists wins, so a generator in the program folder takes precedence
  // over the build folder's sdk-bin and over thirdparty.
  const std::array<std::string, 4> candidates = {
      path_join(program_folder, "vantrelrd.exe"),
      path_join(program_folder, "vantrel.exe"),
      path_join(build_folder(program_folder), "sdk-bin/vantrelrd.exe"),
      path_join(program_folder, "thirdparty/vantrel-sdk/build/vantrel.exe"),
  };
  for (const std::string& candidate : candidates) {
    if (platform::path_exists(candidate)) return candidate;
  }
  return std::nullopt;
}

// A line handler that reports every non-blank line, trimmed, behind a prefix.
auto report_trimmed(ProgressSink& sink, std::string_view prefix, float fraction) {
  // The handler holds the sink by reference and the prefix as a view, so both must outlive it; the
  // callers pass string literals and a sink that lives through the run. Blank lines make no
  // report.
  return [&sink, prefix, fraction](const std::string& line) {
    std::string_view text = trim(line);
    if (!text.empty()) sink.report(std::string(prefix) + std::string(text), fraction);
  };
}

// Runs a child whose lines make reports. The reports of the lines that came in together are
// written out together, once they are all handled.
platform::Failure run_reporting(std::string_view program_folder, const ChildCommand& command,
                                ProgressSink& sink, const LineHandler& on_line) {
  // The hold makes each line's report wait until the batch-end flush. The hold(false) afterwards
  // sends whatever is left, whether or not the child failed.
  sink.hold(true);
  platform::Failure failed =
      run_logged(program_folder, command, on_line, [&sink] { sink.flush(); });
  sink.hold(false);
  return failed;
}

}  // namespace

std::optional<std::string> caret_path_problem(std::string_view program_folder) {
  std::string text = to_valid_utf8(program_folder);
  if (text.find('^') == std::string::npos) return std::nullopt;
  return "This folder's path contains a '^' character:\n  " + text +
         "\n\n"
         "The Windows build tools cannot handle it (cmd.exe treats '^' as an escape\n"
         "character), and the build would fail at the final link step. Move or rename\n"
         "the folder so no '^' appears in its path, then run this again.";
}

void parse_build_counter(const std::string& line, ProgressSink& sink) {
  // Only lines of the form "[n/m] tail" count; all others are ignored here but still logged. For
  // example, "[12/48] Building foo.obj" gives 12/48 = 0.25, so the fraction is 0.25*0.42+0.56 =
  // 0.665 and the message is "Compiling 12/48  Building foo.obj".
  if (line.empty() || line[0] != '[') return;
  std::string_view rest = std::string_view(line).substr(1);
  std::size_t close = rest.find(']');
  if (close == std::string_view::npos) return;
  std::string_view inner = rest.substr(0, close);
  std::string_view tail = rest.substr(close + 1);
  std::size_t slash = inner.find('/');
  if (slash == std::string_view::npos) return;
  auto n = parse_decimal_float(trim(inner.substr(0, slash)));
  auto m = parse_decimal_float(trim(inner.substr(slash + 1)));
  // The `!(m > 0)` test also rejects a zero or NaN total, so the division below never has a zero
  // divisor.
  if (!n || !m || !(*m > 0.0f)) return;
  // Maps the counter onto 0.56 to 0.98 of the run, starting where compile's own report of 0.56
  // left off.
  float fraction = (*n / *m) * 0.42f + 0.56f;
  std::string message = "Compiling ";
  message += std::to_string(to_u32(*n));
  message += '/';
  message += std::to_string(to_u32(*m));
  message += "  ";
  message += trim(tail);
  sink.report(message, fraction);
}

void copy_runtime_dlls(std::string_view program_folder) {
  const std::string build = build_folder(program_folder);
  // The empty entry stands for the build folder itself. A DLL with the same name in a later folder
  // overwrites an earlier one, and a failed copy is skipped silently.
  for (std::string_view sub : {"", "sdk-bin", "ffx-bin", "vantrel-sdk", "bin"}) {
    std::string folder = sub.empty() ? build : path_join(build, sub);
    auto entries = platform::list_folder(folder);
    if (!entries) continue;
    for (const auto& entry : entries.value()) {
      auto extension = platform::path_extension(entry.name);
      if (!extension || !equals_ignoring_ascii_case(*extension, "dll")) continue;
      (void)platform::copy_file(path_join(folder, entry.name),
                                path_join(program_folder, entry.name));
    }
  }
}

namespace {

// default.xex staged where the generated project reads it: assets/game/kzm4.xex.
platform::Failure stage_xex(std::string_view program_folder) {
  // Requires game\default.xex at exactly the accepted size, so a partial or wrong-region file
  // stops the build here.
  if (!xex_size_ok(program_folder)) return platform::Error{"Extract an ISO first."};
  const std::string assets = path_join(path_join(program_folder, "assets"), "game");
  if (auto failed = platform::create_folders(assets)) return failed;
  if (auto failed = platform::copy_file(path_join(path_join(program_folder, "game"), "default.xex"),
                                        path_join(assets, "kzm4.xex"))) {
    return platform::Error{"cannot stage kzm4.xex: " + failed->text};
  }
  return std::nullopt;
}

// The generated sources: those already there are used again, else the code generator runs.
platform::Failure generate_code(std::string_view program_folder, ProgressSink& sink) {
  // Any existing sources.cmake skips codegen entirely, even if it is stale; removing that file
  // makes the next run generate again.
  if (platform::path_exists(sources_marker(program_folder))) {
    sink.report("Reusing existing generated code.", 0.5f);
    return std::nullopt;
  }
  auto generator = pick_generator(program_folder);
  if (!generator) {
    return platform::Error{
        "vantrelrd.exe is missing - it ships next to compiler.exe; re-extract the release zip"};
  }
  sink.report("Translating the game code (codegen)...", 0.38f);
  ChildCommand codegen{
      *generator, {"codegen", "./kzm4retail_manifest.toml"}, std::string(program_folder)};
  if (auto failed =
          run_reporting(program_folder, codegen, sink, report_trimmed(sink, "Codegen: ", 0.45f))) {
    return platform::Error{"Codegen failed:\n" + failed->text};
  }
  // A generator that exits with code 0 but leaves no sources.cmake still fails the step.
  if (!platform::path_exists(sources_marker(program_folder))) {
    return platform::Error{"Codegen produced no sources - see compiler.log"};
  }
  return std::nullopt;
}

// The CMake configure run, with the found tools on PATH; cmake's path for the build run.
platform::Result<std::string> configure_build(std::string_view program_folder, ProgressSink& sink) {
  // PATH is extended first so that both this search and the cmake children see the tool folders.
  add_tool_dirs_to_path(program_folder);
  auto cmake = find_tool(program_folder, "cmake.exe");
  if (!cmake) {
    return platform::Error{
        "cmake.exe not found. Install CMake (the compiler offers to do this) and re-run."};
  }
  sink.report("Configuring the build...", 0.52f);
  ChildCommand configure{
      *cmake, {"--preset", std::string(CMAKE_PRESET)}, std::string(program_folder)};
  // Any character at or above U+0080 in the path turns FidelityFX off. The note goes both into
  // compiler.log as its own section and onto the progress line.
  if (auto c = first_non_ascii_char(program_folder)) {
    configure.args.push_back("-DVANTREL_ENABLE_FIDELITYFX=OFF");
    std::string note = "Note: '" + *c +
                       "' in this folder's path breaks the FidelityFX shader compiler, so this "
                       "build leaves FidelityFX out (CAS / FSR unavailable). Move the folder "
                       "somewhere without that character to get them.";
    log_section(program_folder, note);
    sink.report(note, 0.53f);
  }
  if (auto failed =
          run_reporting(program_folder, configure, sink, report_trimmed(sink, "CMake: ", 0.55f))) {
    return platform::Error{"CMake configure failed:\n" + failed->text};
  }
  // The same cmake path is returned so that compile runs exactly the binary that configured the
  // build.
  return *cmake;
}

// The CMake build run, its step counter shown as the progress.
platform::Failure compile(std::string_view program_folder, const std::string& cmake,
                          ProgressSink& sink) {
  sink.report("Compiling (this takes a while; progress is real)...", 0.56f);
  ChildCommand build{
      cmake, {"--build", "--preset", std::string(CMAKE_PRESET)}, std::string(program_folder)};
  // Only counter lines produce reports; every line still reaches compiler.log through run_logged.
  if (auto failed = run_reporting(program_folder, build, sink, [&sink](const std::string& line) {
        parse_build_counter(line, sink);
      })) {
    return platform::Error{"Build failed:\n" + failed->text};
  }
  return std::nullopt;
}

// The built kzm4retail.exe and the build's DLLs placed in the program folder.
platform::Result<std::string> place_game(std::string_view program_folder, ProgressSink& sink) {
  // The executable is expected at the top of the build folder, not in a configuration subfolder.
  const std::string built = path_join(build_folder(program_folder), "kzm4retail.exe");
  if (!platform::path_exists(built)) {
    return platform::Error{"The build finished but kzm4retail.exe is missing - see compiler.log"};
  }
  const std::string placed = path_join(program_folder, "kzm4retail.exe");
  // A failed copy of the executable ends the step, while failed DLL copies are ignored.
  if (auto failed = platform::copy_file(built, placed)) return *failed;
  copy_runtime_dlls(program_folder);
  sink.report("Done. Run KZM4Launcher.exe.", 1.0f);
  return placed;
}

}  // namespace

// The steps run in a fixed order, each stopping the run on failure, and the fractions climb in
// sequence: 0.38 to 0.5 codegen, 0.52 to 0.55 configure, 0.56 to 0.98 compile, and 1.0 placed.
platform::Result<std::string> build_game(std::string_view program_folder, ProgressSink& sink) {
  if (auto failed = stage_xex(program_folder)) return *failed;
  if (auto failed = generate_code(program_folder, sink)) return *failed;
  auto cmake = configure_build(program_folder, sink);
  if (!cmake) return cmake.error();
  if (auto failed = compile(program_folder, cmake.value(), sink)) return *failed;
  return place_game(program_folder, sink);
}

platform::Result<std::string> run_pipeline(std::string_view image, std::string_view program_folder,
                                           ProgressSink& sink) {
  if (auto problem = caret_path_problem(program_folder)) return platform::Error{*problem};
  // If the log cannot be opened, or its header write fails, the run still goes on without a
  // header.
  if (auto log = platform::AppendFile::open(log_path(program_folder), true)) {
    // The log is text: a typed path's bytes that are not UTF-8 show there as U+FFFD, while the
    // steps go on with the path as typed.
    (void)log.value().write("KZM4 compiler log\niso: " + to_valid_utf8(image) + "\n");
  }
  auto extracted = extract_iso(image, program_folder, sink);
  if (!extracted) return extracted.error();
  return build_game(program_folder, sink);
}

}  // namespace kzm4::builder
