// The build tool's console: the progress line, cut to the display's width and rewritten in place.
#include "kzm4/builder/console.h"

#include "console_internal.h"
#include "kzm4/text.h"
#include "to_u32.h"

namespace kzm4::builder {
namespace {

constexpr std::size_t SHOWN_BYTES = 100;

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of at most SHOWN_BYTES bytes that ends at a character boundary.
std::string_view cut_for_display(std::string_view message) {
  if (message.size() <= SHOWN_BYTES) return message;
  std::size_t end = SHOWN_BYTES;
  while (end > 0 && is_utf8_continuation(message[end])) --end;
  return message.substr(0, end);
}

// Appends the line that a report writes: "\r{:>3}%  {:<100}" with the cut message, the width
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

}  // namespace kzm4::builder
