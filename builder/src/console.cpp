// The build tool's console: banner, tool check and install offer, image choice, the result.
#include "kzm4/builder/console.h"

#include <algorithm>

#include "kzm4/builder/extract.h"
#include "kzm4/builder/pipeline.h"
#include "kzm4/builder/tools.h"
#include "kzm4/text.h"

namespace kzm4::builder {
namespace {

constexpr std::size_t SHOWN_BYTES = 100;

bool has_arg(const std::vector<std::string>& args, std::string_view option) {
  return std::find(args.begin(), args.end(), option) != args.end();
}

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of at most SHOWN_BYTES bytes that ends at a character boundary.
std::string_view cut_for_display(std::string_view message) {
  if (message.size() <= SHOWN_BYTES) return message;
  std::size_t end = SHOWN_BYTES;
  while (end > 0 && is_utf8_continuation(message[end])) --end;
  return message.substr(0, end);
}

// Appends what print_progress writes: "\r{:>3}%  {:<100}" with the cut message, the width
// counted in code points. Built in place, as it runs for every counter line of a build.
void append_progress_line(std::string& out, std::string_view message, float fraction) {
  const std::string percent = std::to_string(to_u32(fraction * 100.0f));
  out += '\r';
  if (percent.size() < 3) out.append(3 - percent.size(), ' ');
  out += percent;
  out += "%  ";
  const std::string_view shown = cut_for_display(message);
  out += shown;
  const std::size_t width = code_point_count(shown);
  if (width < SHOWN_BYTES) out.append(SHOWN_BYTES - width, ' ');
}

std::string_view strip_both_ends(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

// Returns the exit code when the tool check ends the run, none when the run goes on.
std::optional<int> check_tools(const std::vector<std::string>& args,
                               std::string_view program_folder, ConsoleStreams& io) {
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
  std::vector<Tool> installable;
  std::copy_if(first.begin(), first.end(), std::back_inserter(installable),
               [](const Tool& t) { return !t.winget_id.empty(); });
  bool install = false;
  if (!installable.empty() && !has_arg(args, "--check")) {
    if (has_arg(args, "--yes")) {
      install = true;
    } else {
      io.write_out("\nInstall the ones winget can handle? [y/N] ");
      io.flush_out();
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
    add_tool_dirs_to_path(program_folder);
  }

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
  if (!second.empty()) {
    io.write_err(
        "\nContinuing anyway. If the build cannot find the MSVC headers, install the above.\n");
  }
  return std::nullopt;
}

std::string choose_image(const std::vector<std::string>& args, std::string_view program_folder,
                         ConsoleStreams& io) {
  auto iso = std::find(args.begin(), args.end(), "--iso");
  if (iso != args.end() && iso + 1 != args.end()) return *(iso + 1);
  if (game_folder_reusable(program_folder)) {
    io.write_out("game\\ is already extracted here; reusing it.\n");
    return std::string();
  }
  io.write_out("\nDrag the ISO into this window (or paste its path) and press Enter.\n");
  io.write_out("ISO: ");
  io.flush_out();
  auto answer = io.read_line();
  std::string_view text = answer ? trim(*answer) : std::string_view();
  text = strip_both_ends(strip_both_ends(text, '"'), '\'');
  return std::string(text);
}

}  // namespace

std::string progress_line(std::string_view message, float fraction) {
  std::string line;
  append_progress_line(line, message, fraction);
  return line;
}

void ConsoleProgress::report(std::string_view message, float fraction) {
  if (message == last_message_) return;
  last_message_.assign(message);
  append_progress_line(held_, message, fraction);
  if (!holding_) flush();
}

void ConsoleProgress::hold(bool held) {
  holding_ = held;
  if (!held) flush();
}

void ConsoleProgress::flush() {
  if (held_.empty()) return;
  streams_.write_out(held_);
  streams_.flush_out();
  held_.clear();
}

int run_forgeterm(const std::vector<std::string>& args, std::string_view program_folder,
                  ConsoleStreams& io) {
  io.write_out("KZM4 compiler - needs your own USA / Europe Rev 1 disc dump.\n");
  if (auto code = check_tools(args, program_folder, io)) return *code;
  if (has_arg(args, "--check")) return 0;
  std::string image = choose_image(args, program_folder, io);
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
