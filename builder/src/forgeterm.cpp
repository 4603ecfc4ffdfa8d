// forgeterm's flow: banner, tool check and install offer, image choice, the result.
#include "kzm4/builder/forgeterm.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "kzm4/builder/console.h"
#include "kzm4/builder/extract.h"
#include "kzm4/builder/pipeline.h"
#include "kzm4/builder/tools.h"
#include "kzm4/text.h"

namespace kzm4::builder {
namespace {

// Matches only a whole argument equal to the option, at any position. A value given after "--iso"
// that happens to equal the option also counts.
bool has_arg(const std::vector<std::string>& args, std::string_view option) {
  return std::find(args.begin(), args.end(), option) != args.end();
}

// Removes every leading and trailing copy of `c`, not one matched pair, so an unbalanced
// "\"D:\\k4.iso" also comes out as D:\k4.iso.
std::string_view strip_both_ends(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

// Returns the exit code when the tool check ends the run, none when the run goes on.
std::optional<int> check_tools(const std::vector<std::string>& args,
                               std::string_view program_folder, ConsoleStreams& io) {
  // The first search decides whether anything is printed at all; an empty list lets the run go on
  // at once.
  std::vector<Tool> first = missing_tools(program_folder);
  if (first.empty()) {
    io.write_out("All build tools found.\n");
    return std::nullopt;
  }
  io.write_out("\nMissing build tools:\n");
  for (const Tool& tool : first) {
    io.write_out("  - " + tool.name + "\n");
    if (!tool.hint.empty()) io.write_out("    " + tool.hint + "\n");
  }
  // Only tools with a winget id are offered for install; the others got their hint above and are
  // never installed here.
  std::vector<Tool> installable;
  std::copy_if(first.begin(), first.end(), std::back_inserter(installable),
               [](const Tool& t) { return !t.winget_id.empty(); });
  bool install = false;
  // "--check" never installs or prompts, "--yes" installs without asking, and with nothing
  // installable there is no prompt either.
  if (!installable.empty() && !has_arg(args, "--check")) {
    if (has_arg(args, "--yes")) {
      install = true;
    } else {
      io.write_out("\nInstall the ones winget can handle? [y/N] ");
      io.flush_out();
      // A failed read counts as no, as does any answer other than a lone y or Y after trimming, so
      // "yes" declines.
      auto answer = io.read_line();
      std::string_view trimmed = answer ? trim(*answer) : std::string_view();
      install = trimmed == "y" || trimmed == "Y";
    }
  }
  if (install) {
    for (const Tool& tool : installable) {
      io.write_out("Installing " + tool.name + "...\n");
      if (auto message = winget_install(tool)) io.write_err("  " + *message + "\n");
    }
    // Puts the folders of the tools found now in front of this process's PATH, so the children the
    // build starts later can find them.
    add_tool_dirs_to_path(program_folder);
  }

  // The second search runs whether or not anything was installed. Only tools winget could install
  // end the run with code 2, including when the offer was declined or "--check" was given.
  std::vector<Tool> second = missing_tools(program_folder);
  std::string still;
  for (const Tool& tool : second) {
    if (tool.winget_id.empty()) continue;
    if (!still.empty()) still += ", ";
    still += tool.name;
  }
  if (!still.empty()) {
    io.write_err("\nStill missing: " + still + ". Install them and run this again.\n");
    return 2;
  }
  // Only tools that winget cannot install are left here, so the run continues with a warning.
  if (!second.empty()) {
    io.write_err(
        "\nContinuing anyway. If the build cannot find the MSVC headers, install the above.\n");
  }
  return std::nullopt;
}

std::string choose_image(const std::vector<std::string>& args, std::string_view program_folder,
                         ConsoleStreams& io) {
  // The value after "--iso" is used as given, without trimming or quote stripping. A trailing
  // "--iso" with no value falls through to reuse or the prompt.
  auto iso = std::find(args.begin(), args.end(), "--iso");
  if (iso != args.end() && iso + 1 != args.end()) return *(iso + 1);
  if (game_folder_reusable(program_folder)) {
    io.write_out("game\\ is already extracted here; reusing it.\n");
    // The empty image is fine here, because extract_iso reuses the game folder before it looks at
    // the image.
    return std::string();
  }
  io.write_out("\nDrag the ISO into this window (or paste its path) and press Enter.\n");
  io.write_out("ISO: ");
  io.flush_out();
  auto answer = io.read_line();
  std::string_view text = answer ? trim(*answer) : std::string_view();
  // Double quotes are stripped first, then single ones. For example, `  "D:\k4.iso"  ` becomes
  // D:\k4.iso. An empty answer yields "", which check_image then refuses as "No such file".
  text = strip_both_ends(strip_both_ends(text, '"'), '\'');
  return std::string(text);
}

}  // namespace

int run_forgeterm(const std::vector<std::string>& args, std::string_view program_folder,
                  ConsoleStreams& io) {
  io.write_out("KZM4 compiler - needs your own USA / Europe Rev 1 disc dump.\n");
  // A failed tool check returns its code (2) before "--check" can return 0.
  if (auto code = check_tools(args, program_folder, io)) return *code;
  if (has_arg(args, "--check")) return 0;
  std::string image = choose_image(args, program_folder, io);
  // The progress rewrites one line in place, which is why the final messages start with "\n\n" to
  // leave it.
  ConsoleProgress progress(io);
  auto built = run_pipeline(image, program_folder, progress);
  if (!built) {
    io.write_err("\n\n" + built.error().text + "\n");
    return 1;
  }
  io.write_out("\n\nBuilt " + built.value() +
               "\nNow run KZM4Launcher.exe (or KZM4Launcher-tui.exe).\n");
  return 0;
}

}  // namespace kzm4::builder
