// POSIX: a detached child is reaped when it ends, and only that child.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "test_support.h"

namespace {

// Children of this process by that name: the running ones, or those that have ended but were
// never waited for (zombies).
int children_named(const std::string& name, bool zombies) {
  int count = 0;
  DIR* proc = ::opendir("/proc");
  if (!proc) return -1;
  while (dirent* entry = ::readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: comm may hold spaces, so read after its closing parenthesis.
    size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (line.substr(open + 1, close - open - 1) != name) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == ::getpid() && (state == 'Z') == zombies) ++count;
  }
  ::closedir(proc);
  return count;
}

TEST(DetachedChild, IsReapedWithoutTakingOtherChildren) {
  kzm4::test::TempDir dir("kzm4-reap");
  std::string game = kzm4::test::install_program("fake_game", dir.path(), "kzm4retail.exe");
  // A child of ours that nobody has waited for yet: its exit code must stay ours.
  platform::SpawnRequest other{kzm4::test::built_program("echo_child"), {"5"}, "", {}};
  auto kept = platform::Child::start(
      other, {platform::Stdio::Null, platform::Stdio::Null, platform::Stdio::Null});
  ASSERT_TRUE(kept.ok());

  ASSERT_EQ(platform::spawn_detached({game, {}, "", {}}), std::nullopt);
  ASSERT_TRUE(kzm4::test::wait_for_game_record(dir.path()).has_value());
  // Once the game has ended it must be gone altogether, not left behind as a zombie.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto left = [] {
    return children_named("kzm4retail.exe", false) + children_named("kzm4retail.exe", true);
  };
  while (left() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(children_named("kzm4retail.exe", true), 0);
  auto code = kept.value().wait();
  ASSERT_TRUE(code.ok()) << code.error().text;
  EXPECT_EQ(code.value(), 5);
}

}  // namespace
