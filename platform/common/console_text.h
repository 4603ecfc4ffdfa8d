// The Windows console's text rules, pure so that every host tests them: output in slices that
// keep surrogate pairs whole, and what a line read from the console stands for.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "line_buffer.h"

namespace platform::win_console {

// The most units one WriteConsoleW call is given.
inline constexpr std::size_t MAX_WRITE_UNITS = 8192;

// Hands `text` to `write` in slices of at most `max_units` that never end between the halves of
// a surrogate pair. `write` returns the units it took; 0 (a failed call) ends the writing.
void write_in_slices(std::u16string_view text,
                     const std::function<std::size_t(std::u16string_view)>& write,
                     std::size_t max_units = MAX_WRITE_UNITS);

// Whether each standard handle is a console, asked of the system once per handle and not before
// every write: under wine the question is a round trip to the wineserver that costs some twenty
// times the write it decides. A stream whose handle changes (SetStdHandle) is asked again.
template <class Handle>
class ConsoleKinds {
 public:
  // `stream` is 0, 1 or 2 for standard input, output and error; `ask(handle)` is the system's
  // answer, wanted only when the stream's handle is new.
  template <class Ask>
  bool is_console(int stream, Handle handle, Ask ask) {
    std::lock_guard lock(mutex_);
    Known& known = known_[static_cast<std::size_t>(stream)];
    if (!known.asked || known.handle != handle) known = {true, handle, ask(handle)};
    return known.console;
  }

 private:
  struct Known {
    bool asked = false;
    Handle handle{};
    bool console = false;
  };
  std::mutex mutex_;
  std::array<Known, 3> known_{};
};

// The lines typed into a console, from what ReadConsoleW hands over.
class LineReader {
 public:
  // `read_more` makes one ReadConsoleW call and appends what it read. The next line as UTF-8
  // without its CR LF; none at the end of input (Ctrl+Z at the start of a line ends it for good),
  // when a read fails, or for a line holding an unpaired surrogate, which no UTF-8 text can hold.
  std::optional<std::string> next_line(const std::function<ReadMore(std::u16string&)>& read_more);

 private:
  LineBuffer<std::u16string> buffer_;
};

}  // namespace platform::win_console
