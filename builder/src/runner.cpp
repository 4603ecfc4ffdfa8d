// The watched child process and compiler.log: reader threads, the line channel, the excerpt.
#include "kzm4/builder/runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>

#include "channel.h"
#include "kzm4/text.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace kzm4::builder {
namespace {

// At most this much goes to the log in one write, unless a single read was longer.
constexpr std::size_t LOG_WRITE_BYTES = 64 * 1024;

// A carriage return goes only with the line feed after it.
void add_line(LineBatch& batch, std::string_view line, bool ended_by_line_feed) {
  if (ended_by_line_feed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Compilers print file names in the system's code page; such a line is mended, not lost.
  if (is_valid_utf8(line)) {
    batch.text += line;
  } else {
    batch.text += to_valid_utf8(line);
  }
  batch.ends.push_back(batch.text.size());
  batch.text += '\n';
}

}  // namespace

void OutputTail::push(std::string_view line) {
  // The oldest line's storage takes the new one: a long run allocates nothing here.
  std::string slot;
  if (lines_.size() == TAIL_CAPACITY) {
    slot = std::move(lines_.front());
    lines_.pop_front();
  }
  slot.assign(line);
  lines_.push_back(std::move(slot));
}

std::string OutputTail::excerpt() const {
  std::vector<const std::string*> errors;
  for (const auto& line : lines_) {
    if (is_error_line(line)) errors.push_back(&line);
  }
  std::vector<const std::string*> taken;
  if (errors.empty()) {
    for (const auto& line : lines_) taken.push_back(&line);
  } else {
    taken = std::move(errors);
  }
  std::size_t first = taken.size() > EXCERPT_LINES ? taken.size() - EXCERPT_LINES : 0;
  std::string out;
  for (std::size_t i = first; i < taken.size(); ++i) {
    if (i > first) out += '\n';
    out += *taken[i];
  }
  return out;
}

bool is_error_line(std::string_view line) {
  if (line.find("error") != std::string_view::npos) return true;
  if (line.find("Error") != std::string_view::npos) return true;
  return line.size() >= 6 && (line.starts_with("FAILED") || line.starts_with("Failed"));
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  // Bytes that are not UTF-8 (a path's, on POSIX) show as U+FFFD, so the log stays text.
  for (char c : to_valid_utf8(text)) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escape[16];
          std::snprintf(escape, sizeof escape, "\\u{%x}", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string quoted_command(const ChildCommand& command) {
  std::string out = quoted(command.program);
  for (const auto& arg : command.args) {
    out += ' ';
    out += quoted(arg);
  }
  return out;
}

std::string log_path(std::string_view program_folder) {
  return platform::path_join(program_folder, "compiler.log");
}

void fatal(std::string_view what) {
  platform::write_stderr("fatal: " + std::string(what) + "\n");
  std::abort();
}

void read_pipe_lines(platform::PipeEnd pipe, std::shared_ptr<Channel<LineBatch>> lines) {
  LineBatch batch;
  std::string pending;  // the line read so far, before its line feed
  // Each read's lines go as one batch: one lock and one wake-up per read, not per line.
  auto send = [&] {
    if (batch.ends.empty()) return true;
    bool taken = lines->send(std::move(batch));
    batch.text.clear();
    batch.ends.clear();
    return taken;
  };
  {
    std::unique_ptr<char[]> buffer(new char[READ_BUFFER_SIZE]);
    for (;;) {
      auto n = pipe.read(buffer.get(), READ_BUFFER_SIZE);
      if (!n || n.value() == 0) break;  // the end, or a read error: both end the stream
      const char* at = buffer.get();
      const char* end = at + n.value();
      while (const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
        const char* newline = static_cast<const char*>(found);
        if (pending.empty()) {
          add_line(batch, std::string_view(at, static_cast<std::size_t>(newline - at)), true);
        } else {
          pending.append(at, newline);
          add_line(batch, pending, true);
          pending.clear();
        }
        at = newline + 1;
      }
      pending.append(at, end);
      if (!send()) break;
    }
  }
  if (!pending.empty()) add_line(batch, pending, false);
  send();
  pipe.close();
  lines->sender_done();
}

platform::Failure run_logged(std::string_view program_folder, const ChildCommand& command,
                             const LineHandler& on_line) {
  const std::string log_file = log_path(program_folder);
  auto log = platform::AppendFile::open(log_file);
  if (!log) return platform::Error{"cannot open compiler.log: " + log.error().text};
  (void)log.value().write("\n=== " + quoted_command(command) + "\n");

  platform::SpawnRequest request{command.program, command.args, command.working_dir, {}};
  auto child = platform::Child::start(
      request, {platform::Stdio::Null, platform::Stdio::Pipe, platform::Stdio::Pipe});
  if (!child) {
    return platform::Error{"cannot start " + quoted(command.program) + ": " + child.error().text};
  }

  // The readers hold their pipe and a share of the channel; nothing waits for them, and the
  // channel ends once both streams have ended.
  auto lines = std::make_shared<Channel<LineBatch>>(2);
  for (platform::PipeEnd* pipe : {&child.value().out(), &child.value().err()}) {
    try {
      std::thread(read_pipe_lines, std::move(*pipe), lines).detach();
    } catch (const std::system_error& e) {
      fatal(std::string("cannot start a pipe reader thread: ") + e.what());
    }
  }

  OutputTail tail;
  std::deque<LineBatch> received;
  std::string logged, line;
  while (lines->receive_all(received)) {
    // Of a long run of lines only the last can still be in the tail at its end.
    std::size_t to_skip = 0;
    for (const LineBatch& batch : received) to_skip += batch.ends.size();
    to_skip = to_skip > TAIL_CAPACITY ? to_skip - TAIL_CAPACITY : 0;
    for (auto first = received.begin(); first != received.end();) {
      // What queued up meanwhile goes to the log in writes of up to LOG_WRITE_BYTES, each
      // before any of its lines is handled: a caller that fell behind catches up faster.
      auto last = std::next(first);
      std::size_t size = first->text.size();
      while (last != received.end() && size + last->text.size() <= LOG_WRITE_BYTES) {
        size += last++->text.size();
      }
      if (std::next(first) == last) {
        (void)log.value().write(first->text);
      } else {
        logged.clear();
        for (auto batch = first; batch != last; ++batch) logged += batch->text;
        (void)log.value().write(logged);
      }
      for (; first != last; ++first) {
        std::size_t start = 0;
        for (std::size_t end : first->ends) {
          line.assign(first->text, start, end - start);
          on_line(line);
          if (to_skip > 0) {
            --to_skip;
          } else {
            tail.push(line);
          }
          start = end + 1;
        }
      }
    }
    received.clear();
  }
  lines->receiver_done();

  auto exit_code = child.value().wait();
  if (!exit_code) return exit_code.error();
  if (exit_code.value() == 0) return std::nullopt;
  return platform::Error{tail.excerpt() + "\n(full log: " + log_file + ")"};
}

void log_section(std::string_view program_folder, std::string_view note) {
  auto log = platform::AppendFile::open(log_path(program_folder));
  if (!log) return;
  (void)log.value().write("\n=== " + std::string(note) + "\n");
}

}  // namespace kzm4::builder
