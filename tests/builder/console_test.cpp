// The progress line and the console's handling of answers, in-process.
#include "kzm4/builder/console.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "buffer_streams.h"
#include "console_internal.h"
#include "fake_tools.h"
#include "kzm4/builder/forgeterm.h"
#include "platform/env.h"
#include "test_support.h"

namespace {

using kzm4::builder::progress_line;
using kzm4::test::BufferStreams;

// The run of spaces that pads a progress line out to its fixed width.
std::string spaces(size_t n) { return std::string(n, ' '); }

// A line is a carriage return, then the percent right-aligned in three places with '%' and two
// spaces, then the message. The message is cut to at most 100 bytes without splitting a character,
// then padded with spaces to 100 code points. The percent is the float product truncated, with no
// upper clamp; negative and NaN show 0.
TEST(ProgressLine, PercentWidthAndCut) {
  struct Case {
    std::string name, message;
    float fraction;
    std::string line;
  } cases[] = {
      {"0.53 is 52 in 32-bit arithmetic", "x", 0.53f, "\r 52%  x" + spaces(99)},
      {"0.35 after one space", "x", 0.35f, "\r 35%  x" + spaces(99)},
      {"whole", "x", 1.0f, "\r100%  x" + spaces(99)},
      {"no clamping", "x", 12.5f, "\r1250%  x" + spaces(99)},
      {"negative", "x", -0.5f, "\r  0%  x" + spaces(99)},
      {"not a number", "x", std::numeric_limits<float>::quiet_NaN(), "\r  0%  x" + spaces(99)},
      {"150 ASCII characters show 100", std::string(150, 'a'), 0.0f,
       "\r  0%  " + std::string(100, 'a')},
      {"a character across byte 100 is left out", std::string(99, 'a') + "é", 0.0f,
       "\r  0%  " + std::string(99, 'a') + " "},
      {"the filler counts characters",
       [] {
         std::string s;
         for (int i = 0; i < 60; ++i) s += "é";
         return s;
       }(),
       0.0f,
       [] {
         std::string s = "\r  0%  ";
         for (int i = 0; i < 50; ++i) s += "é";
         return s + std::string(50, ' ');
       }()},
      {"four-byte characters", "🎮🎮", 0.0f, "\r  0%  🎮🎮" + spaces(98)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(progress_line(c.message, c.fraction), c.line);
  }
}

// A line is written only when the message differs from the last one shown, starting from an empty
// message. A repeat is dropped whatever its fraction, and each written line is flushed once.
TEST(ConsoleProgress, RepeatsPrintNothing) {
  BufferStreams streams;
  kzm4::builder::ConsoleProgress progress(streams);
  progress.report("", 0.5f);  // equal to the empty start
  progress.report("a", 0.1f);
  progress.report("a", 0.9f);
  progress.report("b", 0.2f);
  progress.report("a", 0.3f);
  EXPECT_EQ(streams.out(),
            progress_line("a", 0.1f) + progress_line("b", 0.2f) + progress_line("a", 0.3f));
  EXPECT_EQ(streams.flushes(), 3);
  EXPECT_EQ(progress.last_message(), "a");
}

// Held reports go out together at a flush and at the end of the hold, as the same bytes.
TEST(ConsoleProgress, HeldReportsGoOutTogetherUnchanged) {
  BufferStreams streams;
  kzm4::builder::ConsoleProgress progress(streams);
  progress.hold(true);
  progress.report("a", 0.1f);
  progress.report("a", 0.2f);
  progress.report("b", 0.3f);
  // While held, nothing is written.
  EXPECT_EQ(streams.writes().size(), 0u);
  progress.flush();
  // The flush sends the held lines in one write and one flush, still dropping the repeated "a".
  EXPECT_EQ(streams.out(), progress_line("a", 0.1f) + progress_line("b", 0.3f));
  EXPECT_EQ(streams.writes().size(), 1u);
  EXPECT_EQ(streams.flushes(), 1);
  progress.flush();  // nothing held: nothing written
  progress.report("b", 0.4f);
  progress.report("c", 0.5f);
  // Ending the hold writes what was held in one more write; "b" was the last message shown, so its
  // repeat is dropped.
  progress.hold(false);
  EXPECT_EQ(streams.out(),
            progress_line("a", 0.1f) + progress_line("b", 0.3f) + progress_line("c", 0.5f));
  EXPECT_EQ(streams.writes().size(), 2u);
  EXPECT_EQ(streams.flushes(), 2);
  progress.report("d", 0.6f);  // no longer held
  EXPECT_TRUE(streams.out().ends_with(progress_line("d", 0.6f)));
  EXPECT_EQ(streams.flushes(), 3);
}

// A question without a line break shows only once standard output is flushed: after the
// question, before the answer is read.
TEST(ConsoleQuestions, EachIsFlushedBeforeItsAnswerIsRead) {
  kzm4::test::TempDir dir("kzm4-questions");
  kzm4::test::PathGuard guard;
  const std::string program = dir / "release";
  kzm4::test::make_dirs(program);
  // PATH holds only the empty release folder, so no tool can be found.
  ASSERT_TRUE(platform::set_env("PATH", program));

  // Every tool missing: the install offer.
  BufferStreams offer({"n"});
  EXPECT_EQ(kzm4::builder::run_forgeterm({"forgeterm"}, program, offer), 2);
  // The "<flush><read>" marker in the transcript shows the flush came after the question and
  // before the read.
  EXPECT_NE(offer.transcript().find("\nInstall the ones winget can handle? [y/N] <flush><read>"),
            std::string::npos)
      << offer.transcript();

  // Only Visual Studio missing: the image prompt.
  kzm4::test::install_base_tools(program);
  BufferStreams image;
  EXPECT_EQ(kzm4::builder::run_forgeterm({"forgeterm"}, program, image), 1);
  EXPECT_NE(image.transcript().find("and press Enter.\nISO: <flush><read>"), std::string::npos)
      << image.transcript();
}

}  // namespace
