// Rows of what clearing a folder reaches on the real file system, checked against the OS layer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/folders.h"

namespace kzm4::test {

struct ClearingCase {
  std::string folder, path;
  bool reaches;
};

inline void expect_clearing(const std::vector<ClearingCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " by clearing " + c.folder);
    auto reaches = platform::clearing_reaches(c.folder, c.path);
    ASSERT_TRUE(reaches.ok()) << reaches.error().text;
    EXPECT_EQ(reaches.value(), c.reaches);
  }
}

}  // namespace kzm4::test
