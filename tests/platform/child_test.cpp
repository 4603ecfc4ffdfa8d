// The owning child: streams per choice, exit codes, the system's program search.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "test_support.h"

namespace {

using kzm4::test::exe_suffix;
using kzm4::test::TempDir;

std::string read_to_end(platform::PipeEnd& end) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    auto n = end.read(buffer, sizeof buffer);
    if (!n || n.value() == 0) break;
    bytes.append(buffer, n.value());
  }
  return bytes;
}

TEST(Child, NullInputAndPipedOutputs) {
  platform::SpawnRequest request{kzm4::test::built_program("echo_child"), {"7", "é x"}, "", {}};
  auto child = platform::Child::start(
      request, {platform::Stdio::Null, platform::Stdio::Pipe, platform::Stdio::Pipe});
  ASSERT_TRUE(child.ok()) << child.error().text;
  EXPECT_FALSE(child.value().in().is_open());
  // Moved out, as a reader thread would take it; the child keeps no hold on it.
  platform::PipeEnd err = std::move(child.value().err());
  EXPECT_FALSE(child.value().err().is_open());
  EXPECT_EQ(read_to_end(child.value().out()), "");
  EXPECT_EQ(read_to_end(err), "arg[7]\narg[é x]\n");
  auto code = child.value().wait();
  ASSERT_TRUE(code.ok()) << code.error().text;
  EXPECT_EQ(code.value(), 7);
}

TEST(Child, PipedInputReachesTheChild) {
  platform::SpawnRequest request{kzm4::test::built_program("echo_child"), {}, "", {}};
  auto child = platform::Child::start(
      request, {platform::Stdio::Pipe, platform::Stdio::Pipe, platform::Stdio::Null});
  ASSERT_TRUE(child.ok()) << child.error().text;
  EXPECT_EQ(child.value().in().write_all("one\ntwo"), std::nullopt);
  child.value().in().close();
  EXPECT_EQ(read_to_end(child.value().out()), "[one]\n[two]\n");
  auto code = child.value().wait();
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(code.value(), 0);
}

// A child ended by a signal (a compiler that crashed) never reads as a success: POSIX gives
// 128 + the signal's number, as shells do; the Windows C runtime ends it with exit code 3.
TEST(Child, EndedBySignalIsNoSuccess) {
  platform::SpawnRequest request{kzm4::test::built_program("echo_child"), {"raise"}, "", {}};
  auto child = platform::Child::start(
      request, {platform::Stdio::Null, platform::Stdio::Null, platform::Stdio::Pipe});
  ASSERT_TRUE(child.ok()) << child.error().text;
  EXPECT_EQ(read_to_end(child.value().err()), "arg[raise]\n");
  auto code = child.value().wait();
  ASSERT_TRUE(code.ok()) << code.error().text;
  EXPECT_EQ(code.value(), kzm4::test::on_windows() ? 3 : 128 + SIGTERM);
}

TEST(Child, ProgramSearchFindsABareNameOnPath) {
  TempDir dir("kzm4-search é");
  kzm4::test::install_program("echo_child", dir.path(),
                              "kzm4-search-probe" + std::string(exe_suffix()));
  kzm4::test::PathGuard guard;
  std::string separator = kzm4::test::on_windows() ? ";" : ":";
  ASSERT_TRUE(
      platform::set_env("PATH", dir.path() + separator + platform::get_env("PATH").value_or("")));
  platform::SpawnRequest request{"kzm4-search-probe", {"3"}, "", {}};
  auto child = platform::Child::start(
      request, {platform::Stdio::Null, platform::Stdio::Null, platform::Stdio::Pipe},
      platform::ProgramLookup::Search);
  ASSERT_TRUE(child.ok()) << child.error().text;
  EXPECT_EQ(read_to_end(child.value().err()), "arg[3]\n");
  EXPECT_EQ(child.value().wait().value(), 3);

  // Without the search the bare name is a path relative to the current folder.
  auto exact = platform::Child::start(
      request, {platform::Stdio::Null, platform::Stdio::Null, platform::Stdio::Null});
  ASSERT_FALSE(exact.ok());
  EXPECT_TRUE(kzm4::test::is_system_error_text(exact.error().text)) << exact.error().text;

  platform::SpawnRequest missing{"kzm4-no-such-program-anywhere", {}, "", {}};
  auto none = platform::Child::start(missing, {}, platform::ProgramLookup::Search);
  ASSERT_FALSE(none.ok());
  EXPECT_TRUE(none.error().text.ends_with("(os error 2)")) << none.error().text;
}

}  // namespace
