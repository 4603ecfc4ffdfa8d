// The watched child: every line of both streams in compiler.log and the handler, the excerpt.
#include "kzm4/builder/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fake_tools.h"
#include "kzm4/text.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "runner_internal.h"
#include "test_support.h"

namespace {

using kzm4::builder::ChildCommand;
using kzm4::builder::run_logged;
using kzm4::test::read_text;
using kzm4::test::TempDir;

// Each line followed by a line feed, as the log holds them.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Equal texts, or where they part: a diff of megabytes would take gtest ages.
testing::AssertionResult same_text(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
      actual.begin());
  return testing::AssertionFailure()
         << "the texts part at byte " << at << " of " << actual.size() << " (expected "
         << expected.size() << "): " << testing::PrintToString(actual.substr(at, 40))
         << " instead of " << testing::PrintToString(expected.substr(at, 40));
}

// Numbered output lines with error lines where a case puts them, and the excerpt it expects.
struct TailCase {
  std::string name;
  int count;
  std::vector<int> error_at;  // 1-based positions of error lines
  std::vector<int> expected;  // the lines of the excerpt

  std::string line(int i) const {
    bool error = std::find(error_at.begin(), error_at.end(), i) != error_at.end();
    return (error ? "error " : "line ") + std::to_string(i);
  }
  std::string excerpt() const {
    std::string out;
    for (size_t i = 0; i < expected.size(); ++i) out += (i ? "\n" : "") + line(expected[i]);
    return out;
  }
};

class RunLoggedTest : public ::testing::Test {
 protected:
  // Runs the fake tool with `script`; the handler keeps every line.
  platform::Failure run(std::string_view script, std::vector<std::string> args = {"go"}) {
    kzm4::test::write_tool_script(tool, args.empty() ? "" : args[0], script);
    ChildCommand command{tool, std::move(args), dir.path()};
    return run_logged(dir.path(), command,
                      [this](const std::string& line) { handled.push_back(line); });
  }
  std::string log() const { return read_text(dir / "compiler.log").value_or("<none>"); }
  std::string title(const std::vector<std::string>& args = {"go"}) const {
    return "\n=== " + kzm4::builder::quoted_command({tool, args, ""}) + "\n";
  }

  TempDir dir{"kzm4-runner"};
  std::string tool = kzm4::test::install_fake_tool(dir.path(), "tool.exe");
  std::vector<std::string> handled;
};

TEST_F(RunLoggedTest, LinesOfEveryEndingReachLogAndHandler) {
  struct Case {
    std::string name, script;
    std::vector<std::string> lines;
  } cases[] = {
      {"line feeds", "out one\\ntwo\\n", {"one", "two"}},
      {"carriage return before the line feed goes", "out crlf\\r\\n", {"crlf"}},
      {"a bare carriage return stays", "out a\\rb\\n", {"a\rb"}},
      {"last line without a line feed", "out first\\nlast", {"first", "last"}},
      {"a last line without a line feed is mended too",
       "out x\\nbad\\xff",
       {"x", "bad\xEF\xBF\xBD"}},
      {"empty lines", "out \\n\\nx\\n", {"", "", "x"}},
      {"only the last carriage return goes", "out x\\r\\r\\n", {"x\r"}},
      // Longer than one read of the pipe: its end comes in a later read than its start, the line
      // feed alone or with its carriage return.
      {"a CR LF line longer than one read",
       "out " + std::string(9000, 'c') + "\\r\\n",
       {std::string(9000, 'c')}},
      {"a carriage return that ends a read",
       "out " + std::string(8191, 'c') + "\\r\\n",
       {std::string(8191, 'c')}},
      {"a last line's carriage return stays", "out x\\nend\\r", {"x", "end\r"}},
      {"NUL bytes", "out a\\0b\\n", {std::string("a\0b", 3)}},
      {"a line written in two parts, a while apart",
       "out par\nsleep 200\nout tial\\nnext\\n",
       {"partial", "next"}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    handled.clear();
    std::filesystem::remove(kzm4::test::fs_path(dir / "compiler.log"));
    EXPECT_EQ(run(c.script), std::nullopt);
    EXPECT_EQ(handled, c.lines);
    EXPECT_EQ(log(), title() + joined(c.lines));
  }
}

// Bytes that are not UTF-8 are mended, and both streams are read to their end.
TEST_F(RunLoggedTest, InvalidUtf8IsReplacedAndReadingGoesOn) {
  EXPECT_EQ(run("out B\\xfcro\\n\\xc3\\n\\xe2\\x82\\n\\xf0\\x9f\\x98\\x80\\nafter\\n\n"
                "err e\\xff\\xfe\\n"),
            std::nullopt);
  std::vector<std::string> expected_out = {"B\xEF\xBF\xBDro", "\xEF\xBF\xBD", "\xEF\xBF\xBD",
                                           "\xF0\x9F\x98\x80", "after"};
  std::vector<std::string> out_lines, err_lines;
  for (const auto& line : handled) (line[0] == 'e' ? err_lines : out_lines).push_back(line);
  EXPECT_EQ(out_lines, expected_out);
  EXPECT_EQ(err_lines, std::vector<std::string>{"e\xEF\xBF\xBD\xEF\xBF\xBD"});
  EXPECT_TRUE(kzm4::is_valid_utf8(log()));
}

// A character cut by the 8192-byte buffer, and lines far longer than it, come through whole.
TEST_F(RunLoggedTest, LongLinesAndCharactersAcrossReads) {
  std::string script = "out " + std::string(8191, 'a') + "é\\n" + "\n";
  script += "lines out 1 10000000\n";
  EXPECT_EQ(run(script), std::nullopt);
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_EQ(handled[0], std::string(8191, 'a') + "é");
  EXPECT_EQ(handled[1].size(), 10000000u);
  EXPECT_TRUE(handled[1].starts_with("out 0 xxx"));
}

// Far more than a pipe holds, on both streams at once: nothing may block, nothing is lost.
TEST_F(RunLoggedTest, LargeOutputOnBothStreams) {
  EXPECT_EQ(run("lines both 200000 60\n"), std::nullopt);
  ASSERT_EQ(handled.size(), 200000u);
  // Each stream keeps its own order; the two interleave as the readers deliver.
  long next_out = 0, next_err = 1;
  for (const auto& line : handled) {
    long& next = line[0] == 'o' ? next_out : next_err;
    ASSERT_EQ(line.substr(0, line.find(' ', 4) + 1),
              (line[0] == 'o' ? "out " : "err ") + std::to_string(next) + " ");
    next += 2;
  }
  // The log holds them in the order the handler got them.
  EXPECT_EQ(log().size(), title().size() + 200000u * 61u);
  EXPECT_TRUE(same_text(log(), title() + joined(handled)));
}

// A handler that takes its time never holds the child up: whatever the child writes meanwhile,
// far more than the pipes hold, is taken from them and waits for the handler.
TEST_F(RunLoggedTest, SlowHandlerNeverStallsTheChild) {
  const std::string written = dir / "all written";
  const long count = 200000;  // 81 bytes each: some 16 MB
  bool child_finished = false;
  long handled_lines = 0;
  kzm4::test::write_tool_script(
      tool, "go", "lines out " + std::to_string(count) + " 80\nfile " + written + " 0\n");
  auto failed = run_logged(dir.path(), {tool, {"go"}, dir.path()}, [&](const std::string& line) {
    handled.push_back(line);
    if (handled_lines++ > 0) return;
    // A child held up by its full pipes never gets this far.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(child_finished = platform::path_exists(written)) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  EXPECT_EQ(failed, std::nullopt);
  EXPECT_TRUE(child_finished);
  EXPECT_EQ(handled_lines, count);
  // What waited meanwhile reached the log whole and in order.
  EXPECT_TRUE(same_text(log(), title() + joined(handled)));
}

// A child that prints a line and then sleeps: the line is handled, and its batch ended, while the
// child still sleeps; batching never holds a line back until more come.
TEST_F(RunLoggedTest, ALoneLineIsHandledWhileTheChildSleeps) {
  const std::string woke = dir / "woke";
  std::vector<std::string> seen_at_batch_end;
  bool woke_before_first = true;
  kzm4::test::write_tool_script(tool, "go",
                                "out first\\n\nsleep 2000\nfile " + woke + " 0\nout second\\n\n");
  auto result = run_logged(
      dir.path(), {tool, {"go"}, dir.path()},
      [&](const std::string& line) {
        if (line == "first") woke_before_first = platform::path_exists(woke);
        handled.push_back(line);
      },
      [&] {
        if (!platform::path_exists(woke)) seen_at_batch_end = handled;
      });
  EXPECT_EQ(result, std::nullopt);
  EXPECT_FALSE(woke_before_first);
  EXPECT_EQ(seen_at_batch_end, std::vector<std::string>{"first"});
  EXPECT_EQ(handled, (std::vector<std::string>{"first", "second"}));
}

// The run waits for the end of both streams, also when a grandchild still holds them.
TEST_F(RunLoggedTest, GrandchildHoldingThePipesIsWaitedFor) {
  kzm4::test::write_tool_script(tool, "grandchild", "sleep 1500\nout late\\n\n");
  auto failed = run("spawn grandchild\nout early\\n\nexit 3\n");
  ASSERT_NE(failed, std::nullopt);
  EXPECT_EQ(handled, (std::vector<std::string>{"early", "late"}));
  EXPECT_EQ(failed->text, "early\nlate\n(full log: " + (dir / "compiler.log") + ")");
}

TEST_F(RunLoggedTest, FailuresAndTheirTexts) {
  auto quiet = run("exit 1\n");
  ASSERT_NE(quiet, std::nullopt);
  EXPECT_EQ(quiet->text, "\n(full log: " + (dir / "compiler.log") + ")");

  // Exit code 0 is success, whatever the output says.
  EXPECT_EQ(run("out error: everything\\n\n"), std::nullopt);

  std::string missing = dir / "missing dir\\tool \"x\".exe";
  auto not_started =
      run_logged(dir.path(), {missing, {"a"}, dir.path()}, [](const std::string&) {});
  ASSERT_NE(not_started, std::nullopt);
  std::string quoted_program = kzm4::builder::quoted(missing);
  std::string prefix = "cannot start " + quoted_program + ": ";
  ASSERT_TRUE(not_started->text.starts_with(prefix)) << not_started->text;
  EXPECT_TRUE(kzm4::test::is_system_error_text(not_started->text.substr(prefix.size())));
  EXPECT_TRUE(log().ends_with("\n=== " + quoted_program + " \"a\"\n")) << log();
}

// Lines that come in one read still fill the tail exactly: the last forty, not one fewer or more.
TEST_F(RunLoggedTest, ExcerptOfLinesWrittenAtOnce) {
  const std::vector<int> last_twelve = {89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
  const TailCase cases[] = {
      {"an error fortieth from the end is found", 100, {61}, {61}},
      {"an error forty-first from the end is out", 100, {60}, last_twelve},
      {"no error line: the last twelve", 100, {}, last_twelve},
      {"the first of exactly forty", 40, {1}, {1}},
      {"the first of forty-one is out, the second not", 41, {1, 2}, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One directive is one write, some hundred bytes: the runner gets it in one read.
    std::string script = "out ";
    for (int i = 1; i <= c.count; ++i) script += c.line(i) + "\\n";
    auto failed = run(script + "\nexit 2\n");
    ASSERT_NE(failed, std::nullopt);
    EXPECT_EQ(failed->text, c.excerpt() + "\n(full log: " + (dir / "compiler.log") + ")");
  }
}

TEST_F(RunLoggedTest, LogThatCannotBeOpenedStartsNothing) {
  kzm4::test::make_dirs(dir / "compiler.log");
  auto failed = run("out x\\n\n");
  ASSERT_NE(failed, std::nullopt);
  ASSERT_TRUE(failed->text.starts_with("cannot open compiler.log: ")) << failed->text;
  EXPECT_TRUE(kzm4::test::is_system_error_text(failed->text.substr(26)));
  EXPECT_TRUE(kzm4::test::tool_calls(tool).empty());
}

TEST_F(RunLoggedTest, SectionsAppendInOrder) {
  kzm4::test::write_text(dir / "compiler.log", "KZM4 compiler log\niso: \n");
  EXPECT_EQ(run("out a\\n\n", {"go", "with space", "back\\slash", "q\"uote"}), std::nullopt);
  kzm4::builder::log_section(dir.path(), "a note é");
  EXPECT_EQ(run("err b\\n\n"), std::nullopt);
  EXPECT_EQ(log(), "KZM4 compiler log\niso: \n" +
                       title({"go", "with space", "back\\slash", "q\"uote"}) + "a\n" +
                       "\n=== a note é\n" + title() + "b\n");
  // The child ran in the working folder, with nothing on its standard input.
  auto calls = kzm4::test::tool_calls(tool);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0]["args"],
            nlohmann::json::array({"go", "with space", "back\\slash", "q\"uote"}));
  EXPECT_EQ(calls[0]["stdin_empty"], true);
}

TEST(QuotedForm, EscapesBackslashesQuotesAndControls) {
  EXPECT_EQ(
      kzm4::builder::quoted_command(
          {"C:\\Tools\\cmake.exe", {"--build", "--preset", "a b", "\"q\"", "t\tn\n\x01"}, ""}),
      "\"C:\\\\Tools\\\\cmake.exe\" \"--build\" \"--preset\" \"a b\" \"\\\"q\\\"\" "
      "\"t\\tn\\n\\u{1}\"");
  EXPECT_EQ(kzm4::builder::quoted(""), "\"\"");
  EXPECT_EQ(kzm4::builder::quoted("é"), "\"é\"");
  EXPECT_EQ(kzm4::builder::quoted("a\xff\\"), "\"a\xEF\xBF\xBD\\\\\"");
}

TEST(ErrorLines, WhatCountsAsAnError) {
  for (std::string_view line :
       {"terror", "Errors: 0", "x error y", "FAILED: x.obj", "Failed", "Failed to link"}) {
    EXPECT_TRUE(kzm4::builder::is_error_line(line)) << line;
  }
  for (std::string_view line : {"ERROR", "failed to link", " FAILED: x", "Fail", "FAILE", ""}) {
    EXPECT_FALSE(kzm4::builder::is_error_line(line)) << line;
  }
}

TEST(OutputTail, ExcerptFavoursTheLastErrorLines) {
  const TailCase cases[] = {
      {"errors at 10 and 95 of 100: 10 was pushed out", 100, {10, 95}, {95}},
      {"no error line: the last twelve", 30, {}, {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
      {"fewer than twelve lines", 3, {}, {1, 2, 3}},
      {"empty", 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kzm4::builder::OutputTail tail;
    for (int i = 1; i <= c.count; ++i) tail.push(c.line(i));
    EXPECT_EQ(tail.excerpt(), c.excerpt());
    EXPECT_LE(tail.lines().size(), kzm4::builder::TAIL_CAPACITY);
  }
  // Twenty error lines among the last forty: the last twelve of them, oldest first.
  kzm4::builder::OutputTail tail;
  std::string expected;
  for (int i = 1; i <= 40; ++i) {
    tail.push((i % 2 ? "Error " : "ok ") + std::to_string(i));
    if (i % 2 && i >= 17)
      expected += (expected.empty() ? "" : "\n") + ("Error " + std::to_string(i));
  }
  EXPECT_EQ(tail.excerpt(), expected);
}

}  // namespace
