// Environment variables, the program folder and the temporary folder.
#include "platform/env.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/path.h"
#include "test_support.h"

namespace {

using kzm4::test::on_windows;

// Puts a variable back as it was when the test ends; one that was not set gets `unset_value`,
// as there is no unset.
class SavedVariable {
 public:
  // name_ is declared first, so it is set before old_ reads the variable through it; the value is
  // saved before the test can change it.
  explicit SavedVariable(std::string name, std::string unset_value = "")
      : name_(std::move(name)), old_(platform::get_env(name_)), unset_value_(unset_value) {}
  // A variable that was unset comes back set to unset_value_, never removed.
  ~SavedVariable() { platform::set_env(name_, old_.value_or(unset_value_)); }

 private:
  std::string name_;
  std::optional<std::string> old_;
  std::string unset_value_;
};

TEST(Env, SetValuesReadBack) {
  SavedVariable saved("KZM4_TEST_VALUE");
  // Covers an empty value, an '=' inside the value and a trailing backslash, each of which must
  // read back unchanged.
  for (std::string value : {"plain", "", "é Кириллица 中文 🎮", "a=b=c", "C:\\path with space\\"}) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(platform::set_env("KZM4_TEST_VALUE", value));
    EXPECT_EQ(platform::get_env("KZM4_TEST_VALUE"), value);
  }
  // A name never set reads as nullopt, not as an empty value; an empty name can be neither read
  // nor set.
  EXPECT_EQ(platform::get_env("KZM4_TEST_NEVER_SET_ANYWHERE"), std::nullopt);
  EXPECT_EQ(platform::get_env(""), std::nullopt);
  EXPECT_FALSE(platform::set_env("", "x"));
}

// The text read gives nothing for a value that is not Unicode text; the plain read still gives
// what the system holds.
TEST(Env, TextReadRefusesAValueThatIsNotText) {
  SavedVariable saved("KZM4_TEST_VALUE");
  ASSERT_TRUE(platform::set_env("KZM4_TEST_VALUE", "é Кириллица 🎮"));
  EXPECT_EQ(platform::get_env_text("KZM4_TEST_VALUE"), "é Кириллица 🎮");
  // After this the text read gives nullopt while the raw read still has a value; only its start is
  // checked, not the whole value.
  ASSERT_TRUE(kzm4::test::set_env_not_unicode("KZM4_TEST_VALUE", "C:\\tools"));
  EXPECT_EQ(platform::get_env_text("KZM4_TEST_VALUE"), std::nullopt);
  auto raw = platform::get_env("KZM4_TEST_VALUE");
  ASSERT_TRUE(raw.has_value());
  EXPECT_TRUE(raw->starts_with("C:\\tools"));
  EXPECT_EQ(platform::get_env_text("KZM4_TEST_NEVER_SET_ANYWHERE"), std::nullopt);
}

TEST(Env, ProgramFolderHoldsTheTestProgram) {
  std::string folder = platform::program_folder();
  ASSERT_FALSE(folder.empty());
  // The folder has no trailing separator, so joining a name onto it gives the running test
  // program's own path.
  EXPECT_NE(folder.back(), '/');
  EXPECT_NE(folder.back(), '\\');
  std::string self =
      platform::path_join(folder, "platform_tests" + std::string(kzm4::test::exe_suffix()));
  EXPECT_TRUE(platform::path_exists(self)) << self;
  EXPECT_FALSE(platform::is_directory(self));
  EXPECT_TRUE(platform::is_directory(folder));
}

TEST(Env, TempFolderEndsWithASeparator) {
  auto folder = platform::temp_folder();
  ASSERT_TRUE(folder.has_value());
  ASSERT_FALSE(folder->empty());
  // Unlike program_folder, the temporary folder keeps a trailing separator, the host's own kind.
  EXPECT_EQ(folder->back(), on_windows() ? '\\' : '/');
  EXPECT_TRUE(platform::is_directory(*folder)) << *folder;
}

TEST(Env, TempFolderFollowsTheEnvironment) {
  kzm4::test::TempDir dir("kzm4-tmp-é");
  if (on_windows()) {
    // GetTempPath reads TMP first.
    SavedVariable saved("TMP");
    ASSERT_TRUE(platform::set_env("TMP", dir.path()));
    EXPECT_EQ(platform::temp_folder(), dir.path() + "\\");
    return;
  }
  // If TMPDIR was unset it comes back as the folder that was in effect, or "/tmp/", computed
  // before any case changes TMPDIR.
  SavedVariable saved("TMPDIR", platform::temp_folder().value_or("/tmp/"));
  struct Case {
    std::string tmpdir;
    std::string folder;
  } cases[] = {
      {dir.path(), dir.path() + "/"},
      {dir.path() + "/", dir.path() + "/"},
      {"", "/tmp/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpdir);
    ASSERT_TRUE(platform::set_env("TMPDIR", c.tmpdir));
    EXPECT_EQ(platform::temp_folder(), c.folder);
  }
}

}  // namespace
