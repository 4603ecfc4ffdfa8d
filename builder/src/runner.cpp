// The watched child process and compiler.log: reader threads, the line channel, the excerpt.
#include "kzm4/builder/runner.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "channel.h"
#include "fatal.h"
#include "kzm4/text.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/process.h"
#include "runner_internal.h"

namespace kzm4::builder {
namespace {

// At most this much goes to the log in one write, unless a single read was longer.
constexpr std::size_t LOG_WRITE_BYTES = 64 * 1024;

// The lines of one read of a pipe, as the log takes them: each line followed by a line feed.
struct LineBatch {
  std::string text;
  std::vector<std::size_t> ends;  // where each line's line feed lies in `text`
};
using Batches = std::deque<LineBatch>;
using LineChannel = Channel<LineBatch>;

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

// The body of each pipe-reader thread: sends every line of the stream, each invalid UTF-8
// sequence replaced by U+FFFD, until the stream ends; then lets go of its end of the channel.
void read_pipe_lines(platform::PipeEnd pipe, std::shared_ptr<LineChannel> lines) {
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

// The started child, and the channel its two readers send their lines to.
struct Watched {
  platform::Child child;
  std::shared_ptr<LineChannel> lines;
};

// Step one: the child with standard input on the null device and a reader on each output pipe.
// The readers hold their pipe and a share of the channel and are never joined: run_logged waits
// for the channel to end instead, which it does once both readers have let go of it.
platform::Result<Watched> start_with_readers(const ChildCommand& command) {
  platform::SpawnRequest request{command.program, command.args, command.working_dir, {}};
  auto child = platform::Child::start(
      request, {platform::Stdio::Null, platform::Stdio::Pipe, platform::Stdio::Pipe});
  if (!child) {
    return platform::Error{"cannot start " + quoted(command.program) + ": " + child.error().text};
  }
  auto lines = std::make_shared<LineChannel>(2);
  for (platform::PipeEnd* pipe : {&child.value().out(), &child.value().err()}) {
    try {
      std::thread(read_pipe_lines, std::move(*pipe), lines).detach();
    } catch (const std::system_error& e) {
      fatal(std::string("cannot start a pipe reader thread: ") + e.what());
    }
  }
  return Watched{std::move(child.value()), std::move(lines)};
}

// Step two: the batches from `first` on that go to the log in one write, of up to
// LOG_WRITE_BYTES unless the first batch alone is longer; returns the end of them. What queued
// up while the caller was busy goes in few writes, each before any of its lines is handled.
Batches::iterator log_in_one_write(platform::AppendFile& log, Batches::iterator first,
                                   Batches::iterator end, std::string& joined) {
  auto last = std::next(first);
  std::size_t size = first->text.size();
  while (last != end && size + last->text.size() <= LOG_WRITE_BYTES) size += last++->text.size();
  if (std::next(first) == last) {
    (void)log.write(first->text);
  } else {
    joined.clear();
    for (auto batch = first; batch != last; ++batch) joined += batch->text;
    (void)log.write(joined);
  }
  return last;
}

// Step three: the lines to the handler, in order, and to the tail. Of a long run of lines only
// the last TAIL_CAPACITY can still be in the tail at its end, so the `skip` before them are not
// copied there.
class Delivery {
 public:
  explicit Delivery(const LineHandler& on_line) : on_line_(on_line) {}

  // Before the batches that came in together: how many of their lines the tail can skip.
  void expect(const Batches& batches) {
    std::size_t count = 0;
    for (const LineBatch& batch : batches) count += batch.ends.size();
    skip_ = count > TAIL_CAPACITY ? count - TAIL_CAPACITY : 0;
  }

  void hand_over(Batches::const_iterator first, Batches::const_iterator last) {
    for (; first != last; ++first) {
      std::size_t start = 0;
      for (std::size_t end : first->ends) {
        line_.assign(first->text, start, end - start);
        on_line_(line_);
        if (skip_ > 0) {
          --skip_;
        } else {
          tail_.push(line_);
        }
        start = end + 1;
      }
    }
  }

  const OutputTail& tail() const { return tail_; }

 private:
  const LineHandler& on_line_;
  OutputTail tail_;
  std::size_t skip_ = 0;
  std::string line_;
};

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

platform::Failure run_logged(std::string_view program_folder, const ChildCommand& command,
                             const LineHandler& on_line, const BatchEnd& after_batch) {
  const std::string log_file = log_path(program_folder);
  auto log = platform::AppendFile::open(log_file);
  if (!log) return platform::Error{"cannot open compiler.log: " + log.error().text};
  (void)log.value().write("\n=== " + quoted_command(command) + "\n");

  auto watched = start_with_readers(command);
  if (!watched) return watched.error();

  Delivery delivery(on_line);
  Batches received;
  std::string joined;
  while (watched.value().lines->receive_all(received)) {
    delivery.expect(received);
    for (auto first = received.begin(); first != received.end();) {
      auto last = log_in_one_write(log.value(), first, received.end(), joined);
      delivery.hand_over(first, last);
      if (after_batch) after_batch();
      first = last;
    }
    received.clear();
  }
  watched.value().lines->receiver_done();

  auto exit_code = watched.value().child.wait();
  if (!exit_code) return exit_code.error();
  if (exit_code.value() == 0) return std::nullopt;
  return platform::Error{delivery.tail().excerpt() + "\n(full log: " + log_file + ")"};
}

void log_section(std::string_view program_folder, std::string_view note) {
  auto log = platform::AppendFile::open(log_path(program_folder));
  if (!log) return;
  (void)log.value().write("\n=== " + std::string(note) + "\n");
}

}  // namespace kzm4::builder
