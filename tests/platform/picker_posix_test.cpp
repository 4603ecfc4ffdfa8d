// The POSIX picker: zenity found through PATH, its command line, and a cancel or no zenity.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/env.h"
#include "platform/picker.h"
#include "test_support.h"

namespace {

using kzm4::test::TempDir;

// A zenity that records its arguments, prints `answer` and exits with `code`.
class FakeZenity : public ::testing::Test {
 protected:
  // Temporary folder holding the fake zenity and the args file it writes.
  TempDir bin{"kzm4-zenity"};
  // Saved at construction and restored in TearDown, because install replaces PATH for the whole
  // test process.
  std::string old_path = platform::get_env("PATH").value_or("");

  // Writes a shell script that writes each argument on its own line into bin/args, prints `answer`
  // and exits with `code`. It is made executable, and bin is put first in PATH so it is found
  // before any real zenity.
  void install(std::string_view answer, int code) {
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                         (bin / "args") + "\"\nprintf '%s\\n' '" + std::string(answer) +
                         "'\nexit " + std::to_string(code) + "\n";
    kzm4::test::write_text(bin / "zenity", script);
    ::chmod((bin / "zenity").c_str(), 0755);
    platform::set_env("PATH", bin.path() + ":/usr/bin:/bin");
  }
  std::string args() { return kzm4::test::read_text(bin / "args").value_or("<none>"); }
  void TearDown() override { platform::set_env("PATH", old_path); }
};

TEST_F(FakeZenity, FilePickerHasOneFilterAndStartsInsideTheFolder) {
  install("/games/kzm4retail.exe", 0);
  // The start folder reaches zenity as --filename with a trailing '/', so the dialog opens inside
  // it; the one filter becomes "name | *.ext".
  platform::PickRequest request{.folder = false,
                                .filter_name = "Game executable",
                                .extensions = {"exe"},
                                .start_folder = "/games"};
  EXPECT_EQ(platform::pick_path(request), std::optional<std::string>("/games/kzm4retail.exe"));
  EXPECT_EQ(args(),
            "--file-selection\n--file-filter=Game executable | *.exe\n--filename=/games/\n");
}

TEST_F(FakeZenity, FolderPickerWithoutAStartFolder) {
  install("/games/game", 0);
  platform::PickRequest request{.folder = true};
  EXPECT_EQ(platform::pick_path(request), std::optional<std::string>("/games/game"));
  EXPECT_EQ(args(), "--file-selection\n--directory\n");
}

TEST_F(FakeZenity, CancelOrNoZenityGiveNothing) {
  // An empty answer with exit code 1, as on cancel, must give nullopt while the arguments are
  // still passed.
  install("", 1);
  EXPECT_EQ(platform::pick_path({.folder = true, .start_folder = "/"}), std::nullopt);
  EXPECT_EQ(args(), "--file-selection\n--directory\n--filename=/\n");
  // PATH now names only a missing folder, so no zenity can be found at all.
  platform::set_env("PATH", bin / "nowhere");
  EXPECT_EQ(platform::pick_path({.folder = true}), std::nullopt);
}

}  // namespace
