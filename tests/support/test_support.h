// Test helpers: temp folders, files, and the built programs and stand-ins next to the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result_print.h"

namespace kzm4::test {

// A path for std::filesystem from a UTF-8 text, and back.
std::filesystem::path fs_path(std::string_view utf8);
std::string utf8_of(const std::filesystem::path& path);

// A fresh folder under the user's temporary folder, removed with everything in it at the end.
// `name_hint` becomes part of its name (it may hold non-ASCII characters).
class TempDir {
 public:
  explicit TempDir(std::string_view name_hint = "kzm4-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder as a UTF-8 text without a trailing separator.
  const std::string& path() const { return path_; }
  // The folder joined with a relative part by the platform's join.
  std::string operator/(std::string_view part) const;

 private:
  std::string path_;
};

// Detection looks for the developer layouts (the build folders' executables, a KZM4_Retail_Rev1
// folder) in every folder up to the root, so one left above the temp folder would change what a
// test detects. Tests that expect nothing there check first; the failure names what lies there.
testing::AssertionResult nothing_detectable_above(const TempDir& dir);

void write_text(std::string_view path, std::string_view bytes);  // creates parent folders
std::optional<std::string> read_text(std::string_view path);
void make_dirs(std::string_view path);

// The folder holding the tests, the programs and the stand-ins.
std::string bin_folder();
// A built program of that folder by its base name ("KZM4Launcher-tui", "fake_game").
std::string built_program(std::string_view base_name);
// Copies a built program into `folder` under `file_name`, keeping it executable.
std::string install_program(std::string_view base_name, std::string_view folder,
                            std::string_view file_name);

// "{message} (os error {code})": a message not ending in white space, and a decimal code.
bool is_system_error_text(std::string_view text);

// Sets the variable to `text` followed by what no Unicode text holds: the byte 0xFF on POSIX,
// an unpaired surrogate on Windows.
bool set_env_not_unicode(std::string_view name, std::string_view text);

// Restores PATH when a test is done with it.
class PathGuard {
 public:
  PathGuard();
  ~PathGuard();
  PathGuard(const PathGuard&) = delete;
  PathGuard& operator=(const PathGuard&) = delete;

 private:
  std::optional<std::string> saved_;
};

// A symbolic link at `at` to the file or folder `target`; false where none can be made. Under
// wine only a link to a folder can be made, from the host: wine shows a link to a file as the
// file itself (and deletes the file when the link is deleted), so such tests use stand-ins.
bool make_link(std::string_view target, std::string_view at);
// Whether a folder link in a tree can be removed as a link: wine removes what it leads to (an
// empty folder), or fails, since it has no links of its own.
bool folder_links_removable();
// Removes the folder with everything in it, links as links (under wine through the host).
void remove_test_tree(std::string_view path);
// Bind mounts in a mount namespace of the test process's own, made on first use so that nothing
// outside the process sees them; undone when the object goes. Where the process may not make
// one (not root, no mount namespaces, Windows), `unavailable` says why.
class BindMounts {
 public:
  BindMounts();
  ~BindMounts();
  BindMounts(const BindMounts&) = delete;
  BindMounts& operator=(const BindMounts&) = delete;

  const std::optional<std::string>& unavailable() const { return unavailable_; }
  // Mounts the folder `from` on the existing folder `at`.
  testing::AssertionResult bind(std::string_view from, std::string_view at);

 private:
  std::optional<std::string> unavailable_;
  std::vector<std::string> mounted_;
};

// How many threads the running process has at this moment; 0 when the system cannot tell.
std::size_t thread_count();

// ".exe" on Windows, "" elsewhere.
std::string_view exe_suffix();
bool on_windows();

// The record the fake game leaves in `<its folder>/fake_game_record.json`: {"args": [...],
// "cwd": "...", "vtr_diag": "..." or null}. Waits up to `seconds` for it to appear.
std::optional<nlohmann::json> wait_for_game_record(std::string_view game_folder,
                                                   double seconds = 20.0);

}  // namespace kzm4::test
