// The system error text: the system's own message for a code, and the code.
#include "platform/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "test_support.h"

namespace {

TEST(SystemErrorText, IsTheSystemMessageAndTheCode) {
  // Each text must end with " (os error N)" and hold no CR or LF, so a message always fits on one
  // line.
  for (int code : {2, 5, 13, 267}) {
    std::string text = platform::system_error_text(code);
    SCOPED_TRACE(text);
    EXPECT_TRUE(kzm4::test::is_system_error_text(text));
    EXPECT_TRUE(text.ends_with(" (os error " + std::to_string(code) + ")"));
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  }
  // On POSIX the message is exactly strerror's for the code.
  if (!kzm4::test::on_windows()) {
    EXPECT_EQ(platform::system_error_text(ENOENT),
              std::string(std::strerror(ENOENT)) + " (os error " + std::to_string(ENOENT) + ")");
  }
  // Different codes must give different texts, not one generic message.
  EXPECT_NE(platform::system_error_text(2), platform::system_error_text(5));
}

}  // namespace
