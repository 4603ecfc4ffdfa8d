// The extraction tests' fixture: a release folder in a temp folder with its game folder and a
// fake extract-xiso, and the texts of the inside-game check's refusals.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "extract_internal.h"
#include "fake_tools.h"
#include "kzm4/builder/extract.h"
#include "platform/path.h"
#include "test_support.h"

namespace kzm4::test::extract {

namespace fs = std::filesystem;
using kzm4::builder::extract_iso;
using kzm4::builder::USA_REV1_XEX_SIZE;
using kzm4::test::fs_path;
using kzm4::test::TempDir;

inline const std::string XEX = std::to_string(USA_REV1_XEX_SIZE);

inline const std::string INSIDE_GAME =
    " is inside game\\, which is cleared before extracting; move it elsewhere first.";

// The refusal where the check cannot tell; the system's text stands between the two parts.
inline const std::string CANNOT_TELL = " lies inside game\\, which is cleared before extracting: ";
inline const std::string NOTHING_DELETED =
    ". Nothing was deleted; move the image to a shorter path outside the release folder, or "
    "delete game\\ yourself.";

// Whether `text` is the cannot-tell refusal for `image` with a system error text inside.
inline testing::AssertionResult cannot_tell(const std::string& text, const std::string& image) {
  const std::string head = "cannot tell whether " + image + CANNOT_TELL;
  if (!text.starts_with(head) || !text.ends_with(NOTHING_DELETED)) {
    return testing::AssertionFailure() << text;
  }
  std::string inner = text.substr(head.size(), text.size() - head.size() - NOTHING_DELETED.size());
  if (!kzm4::test::is_system_error_text(inner)) {
    return testing::AssertionFailure() << "not the system's text: " << inner;
  }
  return testing::AssertionSuccess();
}

using kzm4::test::make_link;

// A sparse file of that size, parents created.
inline void make_file(const std::string& path, std::uintmax_t size) {
  kzm4::test::write_text(path, "");
  fs::resize_file(fs_path(path), size);
}

class ExtractTest : public ::testing::Test {
 protected:
  std::string game_path(std::string_view rel) const {
    return platform::path_join(platform::path_join(program, "game"), rel);
  }
  platform::Result<std::string> extract(std::string_view image) {
    return extract_iso(image, program, sink);
  }
  // extract-xiso.exe that plays `script` in the program folder.
  std::string install_extractor(std::string_view script) {
    std::string tool = kzm4::test::install_fake_tool(program, "extract-xiso.exe");
    kzm4::test::write_tool_script(tool, "-x", script);
    return tool;
  }
  std::string image() {
    std::string path = dir / "dump/image.iso";
    make_file(path, 20000000);
    return path;
  }

  TempDir dir{"kzm4-extract"};
  std::string program = dir / "release";
  kzm4::test::RecordingSink sink;
};

// Folders nested deeper than a path may be long, made one level at a time from inside: no call
// with a full path reaches the bottom, root's included. Removed the same way.
class DeepFolders {
 public:
  explicit DeepFolders(const std::string& top) : top_(fs_path(top)) {
    fs::path old_cwd = fs::current_path();
    fs::current_path(top_);
    for (int i = 0; i < LEVELS; ++i) {
      fs::create_directory(NAME);
      fs::current_path(NAME);
    }
    fs::current_path(old_cwd);
  }
  ~DeepFolders() {
    std::error_code ec;
    fs::path old_cwd = fs::current_path();
    fs::current_path(top_, ec);
    int depth = 0;
    while (!ec && depth < LEVELS) {
      fs::current_path(NAME, ec);
      if (!ec) ++depth;
    }
    for (; depth > 0; --depth) {
      fs::current_path("..", ec);
      fs::remove_all(NAME, ec);
    }
    fs::current_path(old_cwd, ec);
  }
  DeepFolders(const DeepFolders&) = delete;
  DeepFolders& operator=(const DeepFolders&) = delete;

  static const std::string& name() { return NAME; }

 private:
  static constexpr int LEVELS = 24;  // of 200 characters: beyond the 4096 of PATH_MAX
  inline static const std::string NAME = std::string(200, 'd');
  fs::path top_;
};

}  // namespace kzm4::test::extract
