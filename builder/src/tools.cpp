// Finding the build tools, listing the missing ones, extending PATH, and installs by winget.
#include "kzm4/builder/tools.h"

#include <initializer_list>

#include "kzm4/builder/host.h"
#include "kzm4/text.h"
#include "platform/env.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/process.h"
#include "tools_internal.h"

namespace kzm4::builder {

// Each row is searched for by `exe` in `missing_tools` and `add_tool_dirs_to_path`; its
// `winget_id` is what `winget_install` passes to `--id`, and its empty hint is never shown because
// that id is set.
const std::array<Tool, 4> BASE_TOOLS = {{
    {"7-Zip", "7z.exe", "7zip.7zip", ""},
    {"CMake", "cmake.exe", "Kitware.CMake", ""},
    {"Ninja", "ninja.exe", "Ninja-build.Ninja", ""},
    {"LLVM/clang", "clang++.exe", "LLVM.LLVM", ""},
}};

// Listed as missing only when the program folder's path is all ASCII, the FidelityFX
// `CMakeLists.txt` is not already in the program folder, and no `git.exe` is found.
const Tool GIT_TOOL = {"Git (needed to fetch the FidelityFX SDK)", "git.exe", "Git.Git", ""};

// With no `exe`, this row is never searched for by name; `missing_tools` looks for `vcvarsall.bat`
// instead. With no `winget_id`, `winget_install` returns the hint rather than starting winget.
const Tool VISUAL_STUDIO_TOOL = {
    "Visual Studio Build Tools (MSVC headers/libs, used by clang)", "", "",
    "Install \"Desktop development with C++\" from https://visualstudio.microsoft.com/downloads/"
    " (Build Tools are enough)."};

namespace {

// A relative folder written with one separator between its parts, the host's own.
std::string relative_folder(std::initializer_list<std::string_view> parts) {
  std::string out;
  // Each part is joined onto what came before, so the separator between parts is the one
  // `path_join` writes.
  for (std::string_view part : parts) out = platform::path_join(out, part);
  return out;
}

const std::string& visual_studio_marker_folder() {
  // Built once, on the first call; later calls return the same string.
  static const std::string folder = relative_folder({"VC", "Auxiliary", "Build"});
  return folder;
}

// The folders inside a Visual Studio edition that hold its bundled Ninja, CMake and clang;
// `find_tool` tries them last, in this order.
const std::array<std::string, 3>& vs_tool_dirs() {
  static const std::array<std::string, 3> dirs = {
      relative_folder({"Common7", "IDE", "CommonExtensions", "Microsoft", "CMake", "Ninja"}),
      relative_folder({"Common7", "IDE", "CommonExtensions", "Microsoft", "CMake", "CMake", "bin"}),
      relative_folder({"VC", "Tools", "Llvm", "x64", "bin"}),
  };
  return dirs;
}

// PATH as text; none when it is absent or not Unicode text, which no search can use.
std::optional<std::string> path_value() { return platform::get_env_text("PATH"); }

// Empty pieces are kept. For example, `"a;;b"` split at `';'` gives `"a"`, `""`, `"b"`, and an
// empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    std::size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

// The first `<root>/<any>/<any>/<relative>/<file>` that exists below a Visual Studio root.
std::optional<std::string> find_in_visual_studio(std::string_view relative, std::string_view file) {
  // Folders that cannot be listed are skipped, not reported. The first match in listing order
  // wins, so which year or edition is picked depends on `list_folder`'s order.
  for (std::string_view root : host_facts().vs_roots) {
    auto years = platform::list_folder(root);
    if (!years) continue;
    for (const auto& year : years.value()) {
      std::string year_path = platform::path_join(root, year.name);
      auto editions = platform::list_folder(year_path);
      if (!editions) continue;
      for (const auto& edition : editions.value()) {
        std::string candidate = platform::path_join(
            platform::path_join(platform::path_join(year_path, edition.name), relative), file);
        if (platform::path_exists(candidate)) return candidate;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// For example, a piece `  "C:\tools"  ` becomes `C:\tools`, and a piece of only spaces or quotes
// is left out.
std::vector<std::string> path_search_pieces(std::string_view path_value) {
  std::vector<std::string> out;
  for (std::string_view piece : split(path_value, host_facts().path_list_separator)) {
    piece = trim(piece);
    while (!piece.empty() && piece.front() == '"') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == '"') piece.remove_suffix(1);
    if (!piece.empty()) out.emplace_back(piece);
  }
  return out;
}

// The search order is the program folder, the host's fixed folders, PATH, then Visual Studio. The
// first file that exists wins, so a copy placed in the program folder shadows every other.
std::optional<std::string> find_tool(std::string_view program_folder, std::string_view exe) {
  auto try_in = [&](std::string_view folder) -> std::optional<std::string> {
    std::string candidate = platform::path_join(folder, exe);
    if (platform::path_exists(candidate)) return candidate;
    return std::nullopt;
  };
  if (auto found = try_in(program_folder)) return found;
  for (std::string_view folder : host_facts().fixed_tool_dirs) {
    if (auto found = try_in(folder)) return found;
  }
  if (auto path = path_value()) {
    for (const std::string& piece : path_search_pieces(*path)) {
      if (auto found = try_in(piece)) return found;
    }
  }
  for (const std::string& relative : vs_tool_dirs()) {
    if (auto found = find_in_visual_studio(relative, exe)) return found;
  }
  return std::nullopt;
}

std::vector<Tool> missing_tools(std::string_view program_folder) {
  std::vector<Tool> missing;
  for (const Tool& tool : BASE_TOOLS) {
    if (!find_tool(program_folder, tool.exe)) missing.push_back(tool);
  }
  // A folder path with non-ASCII characters builds without FidelityFX, so without Git.
  if (!first_non_ascii_char(program_folder) &&
      !platform::path_exists(
          platform::path_join(program_folder, "thirdparty/fidelityfx/ffx-api/CMakeLists.txt")) &&
      !find_tool(program_folder, GIT_TOOL.exe)) {
    missing.push_back(GIT_TOOL);
  }
  if (!find_in_visual_studio(visual_studio_marker_folder(), "vcvarsall.bat")) {
    missing.push_back(VISUAL_STUDIO_TOOL);
  }
  return missing;
}

// The path is mended first, so the character's length can be read from its lead byte alone. For
// example, `é` (bytes C3 A9) starts at byte C3, which is below E0, so two bytes are returned.
std::optional<std::string> first_non_ascii_char(std::string_view path) {
  std::string text = to_valid_utf8(path);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) continue;
    std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    return text.substr(i, length);
  }
  return std::nullopt;
}

// Only whole PATH pieces are compared, ignoring ASCII case and without trimming. For example, with
// PATH `C:\a` and CMake found in `C:\b`, PATH becomes `C:\b;C:\a`.
void add_tool_dirs_to_path(std::string_view program_folder) {
  std::vector<std::string> folders;
  for (const Tool& tool : BASE_TOOLS) {
    if (auto found = find_tool(program_folder, tool.exe)) {
      // A found tool without a parent adds an empty folder name.
      folders.push_back(platform::path_parent(*found).value_or(std::string()));
    }
  }
  const char separator = host_facts().path_list_separator;
  std::string current = path_value().value_or(std::string());
  std::vector<std::string_view> pieces = split(current, separator);
  std::erase_if(folders, [&](const std::string& folder) {
    for (std::string_view piece : pieces) {
      if (equals_ignoring_ascii_case(folder, piece)) return true;
    }
    return false;
  });
  // When every folder is already on PATH, PATH is not set again.
  if (folders.empty()) return;
  std::string value;
  for (const std::string& folder : folders) value += folder + separator;
  value += current;
  platform::set_env("PATH", value);
}

// Returns the text to show the user, or none once winget has run. A tool without a winget id gets
// its hint, and a winget that cannot start gets a request to install the tool by hand.
std::optional<std::string> winget_install(const Tool& tool) {
  if (tool.winget_id.empty()) return tool.hint;
  platform::SpawnRequest request{std::string(host_facts().winget_program),
                                 {"install", "--id", tool.winget_id, "-e",
                                  "--accept-source-agreements", "--accept-package-agreements"},
                                 "",
                                 {}};
  // winget is looked up by a program search, with no working folder and the default standard
  // streams.
  auto winget = platform::Child::start(request, {}, platform::ProgramLookup::Search);
  if (!winget) {
    return "winget failed (" + winget.error().text + "). Install " + tool.name + " manually.";
  }
  // Whether the install took is for the next search to tell, not for winget's exit code.
  (void)winget.value().wait();
  return std::nullopt;
}

}  // namespace kzm4::builder
