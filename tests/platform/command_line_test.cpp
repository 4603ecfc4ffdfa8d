// Quoting of Windows command lines by the C runtime's splitting rules, checked on every host.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct QuoteCase {
  std::vector<std::string> argv;
  std::string line;
};

// Raw strings show the command line exactly as the child's runtime sees it.
const QuoteCase QUOTE_CASES[] = {
    {{"kzm4retail.exe"}, R"(kzm4retail.exe)"},
    {{R"(C:\Program Files\Kzm\kzm4retail.exe)", "--log_level", "info"},
     R"("C:\Program Files\Kzm\kzm4retail.exe" --log_level info)"},
    {{"game.exe", ""}, R"(game.exe "")"},
    {{"a", "", "b"}, R"(a "" b)"},
    {{"two words"}, R"("two words")"},
    {{"tab\there"}, "\"tab\there\""},
    {{"line\nfeed"}, "\"line\nfeed\""},
    {{"vertical\vtab"}, "\"vertical\vtab\""},
    {{R"(say "hi")"}, R"("say \"hi\"")"},
    {{R"(")"}, R"("\"")"},
    {{R"(a\"b)"}, R"("a\\\"b")"},     // one backslash before a quote: three and the quote
    {{R"(a\\"b)"}, R"("a\\\\\"b")"},  // two: five
    {{R"(dir with space\)"}, R"("dir with space\\")"},  // at the end: doubled
    {{R"(end\\ x\\)"}, R"("end\\ x\\\\")"},
    {{R"(a\\b c)"}, R"("a\\b c")"},  // not before a quote: kept
    {{R"(C:\dir\)"}, R"(C:\dir\)"},  // not quoted, so nothing to escape
    {{R"(\\server\share\x)"}, R"(\\server\share\x)"},
    {{"é Кириллица 中文 🎮"}, "\"é Кириллица 中文 🎮\""},
};

TEST(QuoteWindowsCommandLine, FollowsTheRuntimeRules) {
  for (const auto& c : QUOTE_CASES) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(platform::quote_windows_command_line(c.argv), c.line);
  }
}

}  // namespace
