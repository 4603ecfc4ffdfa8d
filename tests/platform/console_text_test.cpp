// The Windows console's text rules, checked on every host.
#include "console_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// Records what each WriteConsoleW call would have been given.
struct Slices {
  // Each call is recorded whole; write then reports min(slice size, take_at_most) units as taken,
  // so the default SIZE_MAX accepts every slice in full and 0 makes every write report that
  // nothing went out.
  std::vector<std::u16string> calls;
  std::size_t take_at_most = SIZE_MAX;
  std::size_t write(std::u16string_view slice) {
    calls.emplace_back(slice);
    return slice.size() < take_at_most ? slice.size() : take_at_most;
  }
  // Joining the recorded slices must give back the input exactly when every slice is fully taken,
  // which shows that no unit was dropped or sent twice.
  std::u16string joined() const {
    std::u16string all;
    for (const auto& call : calls) all += call;
    return all;
  }
};

// The expected sizes show a slice limit of 8192 units, cut one unit short when the last unit would
// be a high surrogate whose low half follows.
TEST(ConsoleOutput, SlicesNeverPartASurrogatePair) {
  const std::u16string pair = u"\xD83C\xDFAE";
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::size_t> sizes;
  };
  // Worked cases: 8191 a's plus a pair plus z is 8194 units; a cut at 8192 would split the pair,
  // so the first slice holds 8191 and the second holds 3. With 8190 a's the pair ends exactly at
  // 8192. 5000 pairs are 10000 units, and 8192 is even, so the cut falls between pairs and leaves
  // 1808.
  const Case cases[] = {
      {"short", u"abc", {3}},
      {"exactly one slice", std::u16string(8192, u'a'), {8192}},
      {"one unit more", std::u16string(8193, u'a'), {8192, 1}},
      {"pair across the end of a slice", std::u16string(8191, u'a') + pair + u"z", {8191, 3}},
      {"pair just inside", std::u16string(8190, u'a') + pair + u"z", {8192, 1}},
      {"pairs only",
       [&] {
         std::u16string text;
         for (int i = 0; i < 5000; ++i) text += pair;
         return text;
       }(),
       {8192, 1808}},
      {"a lone high surrogate at the very end", std::u16string(8191, u'a') + u"\xD83C", {8192}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Slices slices;
    // write_in_slices hands each slice to the callback and goes on from the count the callback
    // returns.
    win_console::write_in_slices(c.text, [&](std::u16string_view s) { return slices.write(s); });
    std::vector<std::size_t> sizes;
    for (const auto& call : slices.calls) sizes.push_back(call.size());
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(slices.joined(), c.text);
  }
}

// With slices of 6 and writes that take at most 4, each next slice starts at the first unit not
// taken: 0..5 takes 4, 4..9 takes 4, then 8..9 takes both.
TEST(ConsoleOutput, PartialWritesGoOnAndAFailedOneStops) {
  const std::u16string text = u"0123456789";
  Slices partial;
  partial.take_at_most = 4;
  win_console::write_in_slices(
      text, [&](std::u16string_view s) { return partial.write(s); }, 6);
  EXPECT_EQ(partial.calls, (std::vector<std::u16string>{u"012345", u"456789", u"89"}));

  // A write that takes nothing ends the loop after that one call instead of resending the same
  // slice forever.
  Slices failing;
  failing.take_at_most = 0;
  win_console::write_in_slices(text, [&](std::u16string_view s) { return failing.write(s); });
  EXPECT_EQ(failing.calls.size(), 1u);
}

// Standard output on the console and standard error on a pipe: each write asks nothing new,
// and each stream keeps its own answer.
TEST(ConsoleKinds, AskedOncePerHandleRightForEachStream) {
  // ConsoleKinds keeps one answer per stream (1 and 2 here) together with the handle it was asked
  // about, and calls ask again only when a stream shows up with a different handle.
  constexpr int CONSOLE = 7, PIPE = 9;
  win_console::ConsoleKinds<int> kinds;
  std::vector<int> asked;
  auto ask = [&](int handle) {
    asked.push_back(handle);
    return handle == CONSOLE;
  };
  for (int write = 0; write < 3; ++write) {
    EXPECT_TRUE(kinds.is_console(1, CONSOLE, ask));
    EXPECT_FALSE(kinds.is_console(2, PIPE, ask));
  }
  // Three rounds of writes on two streams make only two queries, one per handle.
  EXPECT_EQ(asked, (std::vector<int>{CONSOLE, PIPE}));
  // Handles swapped (SetStdHandle): each stream asks about its new handle once.
  for (int write = 0; write < 2; ++write) {
    EXPECT_FALSE(kinds.is_console(1, PIPE, ask));
    EXPECT_TRUE(kinds.is_console(2, CONSOLE, ask));
  }
  EXPECT_EQ(asked, (std::vector<int>{CONSOLE, PIPE, PIPE, CONSOLE}));
}

// Hands out one chunk per ReadConsoleW call, then the end or a failure.
class FakeConsole {
 public:
  // Once the chunks run out, every further call returns last without touching pending, so an end
  // or a failure is reported again on each later read.
  FakeConsole(std::vector<std::u16string> chunks, ReadMore last = ReadMore::End)
      : chunks_(std::move(chunks)), last_(last) {}

  // Appends instead of replacing: the reader keeps the unfinished rest of earlier chunks in
  // pending.
  ReadMore operator()(std::u16string& pending) {
    ++calls;
    if (next_ == chunks_.size()) return last_;
    pending += chunks_[next_++];
    return ReadMore::Appended;
  }

  int calls = 0;

 private:
  std::vector<std::u16string> chunks_;
  std::size_t next_ = 0;
  ReadMore last_;
};

// One LineReader serves all count calls, so text held over from one line, and an end already seen,
// carry over to the next; std::ref keeps the reader calling this console, not a copy, so its place
// in the chunks moves on between lines.
std::vector<std::optional<std::string>> read_lines(FakeConsole& console, std::size_t count) {
  win_console::LineReader reader;
  std::vector<std::optional<std::string>> lines;
  for (std::size_t i = 0; i < count; ++i) lines.push_back(reader.next_line(std::ref(console)));
  return lines;
}

TEST(ConsoleInput, TypedLinesLoseTheirCrLfAndBecomeUtf8) {
  using Lines = std::vector<std::optional<std::string>>;
  struct Case {
    const char* name;
    std::vector<std::u16string> chunks;
    Lines lines;
  };
  const std::optional<std::string> none;
  // A line ends at LF and drops only the one CR just before it; a line made of Ctrl+Z alone ends
  // input for good, so later text and chunks are never given; a line holding a lone surrogate
  // gives none but reading goes on after it.
  const Case cases[] = {
      {"one line", {u"fullscreen=false\r\n"}, {"fullscreen=false", none}},
      {"two in one read", {u"a\r\nb\r\n"}, {"a", "b", none}},
      {"CR and LF in two reads", {u"ab\r", u"\n", u"c\r\n"}, {"ab", "c", none}},
      {"empty line", {u"\r\n", u"x\r\n"}, {"", "x", none}},
      {"only one CR goes", {u"a\r\r\n"}, {"a\r", none}},
      {"a CR inside stays", {u"a\rb\r\n"}, {"a\rb", none}},
      {"last line without a line end", {u"list"}, {"list", none}},
      {"non-ASCII", {u"\u00E9\u6F22\r\n"}, {"\xC3\xA9\xE6\xBC\xA2", none}},
      {"a pair split over two reads", {u"a\xD83C", u"\xDFAE\r\n"}, {"a\xF0\x9F\x8E\xAE", none}},
      {"Ctrl+Z ends the input for good", {u"a\r\n\x1A\r\nb\r\n", u"c\r\n"}, {"a", none, none}},
      {"Ctrl+Z alone at the end", {u"\x1A"}, {none, none}},
      {"Ctrl+Z inside a line is text", {u"a\x1A\r\n"}, {"a\x1A", none}},
      {"a lone surrogate refuses its line only",
       {u"x\xD83C\r\n", u"\xDFAEy\r\n", u"ok\r\n"},
       {none, none, "ok", none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsole console(c.chunks);
    // The number of expected entries sets how many lines are asked for, so each trailing none
    // checks that the reader keeps answering none once input has ended.
    EXPECT_EQ(read_lines(console, c.lines.size()), c.lines);
  }
}

TEST(ConsoleInput, AFailedReadGivesNoneAndLinesBeforeItStay) {
  // Unlike an end, a failure drops the unfinished "b": the line read before it is given, then
  // none.
  FakeConsole console({u"a\r\nb"}, ReadMore::Failed);
  EXPECT_EQ(read_lines(console, 2), (std::vector<std::optional<std::string>>{"a", std::nullopt}));
}

}  // namespace
}  // namespace platform
