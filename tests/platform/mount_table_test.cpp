// The mount points of a mountinfo text, as kernels without statx's mount-root mark give them.
#include "mount_table.h"

#include <gtest/gtest.h>

namespace {

TEST(MountTable, EveryLineGivesItsMountPointUnescaped) {
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "36 22 8:1 /home/p/release/game/sub /tmp/t/mnt rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "37 22 0:5 / /media/my\\040disc\\011tab\\134x rw - vfat /dev/sdb1 rw\n"
      "38 22 0:6 /a\\040b /mnt/dir rw - tmpfs tmpfs rw\n"
      "short line\n"
      "\n"
      "39 22 0:7 / /last rw - tmpfs tmpfs rw";
  EXPECT_EQ(
      platform::mount_points(mountinfo),
      (std::set<std::string>{"/", "/tmp/t/mnt", "/media/my disc\ttab\\x", "/mnt/dir", "/last"}));
  // A backslash that begins no escape stays.
  EXPECT_EQ(platform::mount_points("1 1 0:1 / /odd\\9x rw - tmpfs t rw\n"),
            std::set<std::string>{"/odd\\9x"});
  EXPECT_TRUE(platform::mount_points("").empty());
}

}  // namespace
