// Splits what a reader hands over into lines, for the standard-input readers of both hosts.
#pragma once

#include <optional>
#include <utility>

namespace platform {

enum class ReadMore { Appended, End, Failed };

// `String` is std::string (bytes) or std::u16string (a Windows console's UTF-16 units).
template <class String>
struct LineBuffer {
  String pending;  // read past the last line handed out
  bool ended = false;

  // The next line without its line feed; a final line without one counts. None at the end with
  // nothing left, or when `read_more(pending)` fails.
  template <class ReadFn>
  std::optional<String> next_line(ReadFn read_more) {
    typename String::size_type scanned = 0;
    for (;;) {
      auto newline = pending.find(typename String::value_type('\n'), scanned);
      if (newline != String::npos) {
        String line = pending.substr(0, newline);
        pending.erase(0, newline + 1);
        return line;
      }
      scanned = pending.size();
      if (ended) break;
      ReadMore result = read_more(pending);
      if (result == ReadMore::Failed) return std::nullopt;
      if (result == ReadMore::End) ended = true;
    }
    if (pending.empty()) return std::nullopt;
    return std::exchange(pending, String());
  }
};

}  // namespace platform
