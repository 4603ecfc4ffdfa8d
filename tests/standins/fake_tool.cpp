// A stand-in for the outside tools (extract-xiso, the code generator, cmake, winget): it
// records how it was started and plays a script from a file beside itself.
//
// The script is `<own file name>.<first argument>.script` when that exists, else
// `<own file name>.script`; no script plays nothing. One directive per line:
//   out TEXT / err TEXT       writes TEXT (escapes \n \r \t \\ \0 \xHH) to stdout / stderr
//   lines out|err|both N L    N numbered lines of L bytes plus a line feed; both alternates
//                             the streams in blocks, so both pipes fill at once
//   build N [plain] [blocks]  N lines "[i/N] Building CXX object ..." to stdout, one write each
//                             as ninja prints them; plain: without the step counter; blocks:
//                             gathered into writes of some 4 KiB, as a buffered tool writes
//   sleep MS                  waits
//   file PATH SIZE            creates the file (parents too) of SIZE bytes, sparse
//   copy FROM => TO           copies a file (parents of TO created)
//   mkdir PATH                creates the folder and its parents
//   spawn ARG...              starts itself with these arguments and the same standard
//                             handles, without waiting for it
//   exit CODE                 ends with that exit code (0 at the end of the script)
// Each start appends one JSON line to `<own file name>.calls`: {"args", "cwd", "path",
// "stdin_empty"}.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/entry.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

fs::path fs_path(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '0':
        out += '\0';
        break;
      case 'x':
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

void write_lines(const std::string& stream, long count, long length) {
  std::string out_block, err_block;
  auto flush = [&](std::string& block, bool to_err, bool always) {
    if (block.empty() || (!always && block.size() < 4096)) return;
    to_err ? platform::write_stderr(block) : platform::write_stdout(block);
    block.clear();
  };
  for (long i = 0; i < count; ++i) {
    bool to_err = stream == "err" || (stream == "both" && i % 2 == 1);
    std::string line = std::string(to_err ? "err " : "out ") + std::to_string(i) + " ";
    if (static_cast<long>(line.size()) < length) line.append(length - line.size(), 'x');
    line += '\n';
    (to_err ? err_block : out_block) += line;
    flush(out_block, false, false);
    flush(err_block, true, false);
  }
  flush(out_block, false, true);
  flush(err_block, true, true);
}

void write_build_lines(long count, bool counted, bool blocks) {
  std::string out;
  for (long i = 1; i <= count; ++i) {
    if (counted) out += "[" + std::to_string(i) + "/" + std::to_string(count) + "] ";
    out += "Building CXX object generated/kzm4/recompiled_" + std::to_string(i) + ".cpp.obj\n";
    if (!blocks || out.size() >= 4096) {
      platform::write_stdout(out);
      out.clear();
    }
  }
  platform::write_stdout(out);
}

void make_file(const std::string& path, std::uintmax_t size) {
  fs::path p = fs_path(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  { std::ofstream(p, std::ios::binary | std::ios::trunc); }
  fs::resize_file(p, size);
}

bool stdin_is_empty() {
  bool empty = true;
  while (auto line = platform::read_stdin_line()) empty = false;
  return empty;
}

void record(const std::string& own, const std::vector<std::string>& args) {
  nlohmann::json call;
  call["args"] = args;
  auto cwd = fs::current_path().u8string();
  call["cwd"] = std::string(cwd.begin(), cwd.end());
  auto path = platform::get_env("PATH");
  call["path"] = path ? nlohmann::json(*path) : nlohmann::json(nullptr);
  call["stdin_empty"] = stdin_is_empty();
  if (auto file = platform::AppendFile::open(own + ".calls")) {
    (void)file.value().write(call.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                             "\n");
  }
}

}  // namespace

int program_main(std::vector<std::string> argv) {
  const std::vector<std::string> args = platform::arguments_after_name(std::move(argv));
  const std::string self = platform::program_file();
  record(self, args);

  std::string script = self + ".script";
  if (!args.empty() && platform::path_exists(self + "." + args[0] + ".script")) {
    script = self + "." + args[0] + ".script";
  }
  std::ifstream in(fs_path(script), std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    std::size_t space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    std::vector<std::string> w = words(rest);
    if (verb == "out") {
      platform::write_stdout(unescape(rest));
    } else if (verb == "err") {
      platform::write_stderr(unescape(rest));
    } else if (verb == "lines" && w.size() == 3) {
      write_lines(w[0], std::stol(w[1]), std::stol(w[2]));
    } else if (verb == "build" && !w.empty()) {
      auto flag = [&](const char* name) {
        return std::find(w.begin() + 1, w.end(), name) != w.end();
      };
      write_build_lines(std::stol(w[0]), !flag("plain"), flag("blocks"));
    } else if (verb == "sleep" && !w.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(w[0])));
    } else if (verb == "file" && rest.rfind(' ') != std::string::npos) {
      // The path may hold spaces; the size is the last word.
      std::size_t last = rest.rfind(' ');
      make_file(rest.substr(0, last), std::stoull(rest.substr(last + 1)));
    } else if (verb == "copy" && rest.find(" => ") != std::string::npos) {
      std::size_t arrow = rest.find(" => ");
      fs::path to = fs_path(rest.substr(arrow + 4));
      if (to.has_parent_path()) fs::create_directories(to.parent_path());
      fs::copy_file(fs_path(rest.substr(0, arrow)), to, fs::copy_options::overwrite_existing);
    } else if (verb == "mkdir" && !rest.empty()) {
      fs::create_directories(fs_path(rest));
    } else if (verb == "spawn") {
      (void)platform::spawn_detached({self, w, "", {}});
    } else if (verb == "exit" && !w.empty()) {
      return std::stoi(w[0]);
    }
  }
  return 0;
}
