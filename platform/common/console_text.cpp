// Slicing console output and reading typed lines: everything of the console but the calls.
#include "console_text.h"

#include "utf16.h"

namespace platform::win_console {

void write_in_slices(std::u16string_view text,
                     const std::function<std::size_t(std::u16string_view)>& write,
                     std::size_t max_units) {
  while (!text.empty()) {
    std::size_t size = text.size() < max_units ? text.size() : max_units;
    // A slice that ended on a high surrogate would show two replacement characters.
    if (size < text.size() && size > 1 && text[size - 1] >= 0xD800 && text[size - 1] <= 0xDBFF) {
      --size;
    }
    const std::size_t written = write(text.substr(0, size));
    if (written == 0) return;
    text.remove_prefix(written < size ? written : size);
  }
}

std::optional<std::string> LineReader::next_line(
    const std::function<ReadMore(std::u16string&)>& read_more) {
  std::optional<std::u16string> line = buffer_.next_line(read_more);
  if (!line) return std::nullopt;
  // The console ends a typed line with CR LF; the CR is not part of what was typed.
  if (!line->empty() && line->back() == u'\r') line->pop_back();
  // Ctrl+Z at the start of a line is the console's end of input; nothing after it counts.
  if (!line->empty() && line->front() == 0x1A) {
    buffer_.ended = true;
    buffer_.pending.clear();
    return std::nullopt;
  }
  if (has_unpaired_surrogate(*line)) return std::nullopt;
  return utf16_to_utf8(*line);
}

}  // namespace platform::win_console
