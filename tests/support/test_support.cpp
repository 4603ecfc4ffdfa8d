// Test helpers: temp folders, files, and the built programs and stand-ins next to the tests.
#include "test_support.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/env.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace kzm4::test {

namespace fs = std::filesystem;

// Building from a u8string makes std::filesystem read the bytes as UTF-8 whatever the narrow code
// page is, so non-ASCII names survive on Windows; utf8_of below is the reverse step.
fs::path fs_path(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const fs::path& path) {
  auto u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

namespace {
std::string strip_trailing_separators(std::string text) {
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  return text;
}
}  // namespace

// Each try joins the hint, a random number under 1000000 and a process-wide counter, for example
// "kzm4-test-483920-7". create_directories returns true only when it made the folder, so a name
// that already exists is skipped. After 100 failed tries the constructor throws.
TempDir::TempDir(std::string_view name_hint) {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  auto temp = platform::temp_folder();
  // Without the platform's temp folder the standard one is used, with "/" appended so that
  // path_join has a folder to join to.
  std::string base = temp ? *temp : utf8_of(fs::temp_directory_path()) + "/";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = std::string(name_hint) + "-" + std::to_string(rd() % 1000000) + "-" +
                       std::to_string(counter++);
    // Stripping here is what lets path() promise no trailing separator.
    std::string candidate = strip_trailing_separators(platform::path_join(base, name));
    std::error_code ec;
    if (fs::create_directories(fs_path(candidate), ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder under " + base);
}

// remove_test_tree removes links as links, so a test's links never lead the removal outside the
// folder.
TempDir::~TempDir() { remove_test_tree(path_); }

std::string TempDir::operator/(std::string_view part) const {
  return platform::path_join(path_, part);
}

testing::AssertionResult nothing_detectable_above(const TempDir& dir) {
  constexpr const char* EXECUTABLES[] = {"out/build/win-amd64-relwithdebinfo-lean/kzm4retail.exe",
                                         "out/build/win-amd64-relwithdebinfo/kzm4retail.exe"};
  std::vector<std::string> found;
  std::error_code ec;
  // The walk starts at the temp folder's parent, so what the test itself puts in its own folder is
  // not reported.
  fs::path folder = fs_path(dir.path()).parent_path();
  for (;;) {
    for (const char* exe : EXECUTABLES) {
      if (fs::exists(folder / exe, ec)) found.push_back(utf8_of(folder / exe));
    }
    if (fs::is_directory(folder / "KZM4_Retail_Rev1", ec)) {
      found.push_back(utf8_of(folder / "KZM4_Retail_Rev1"));
    }
    fs::path parent = folder.parent_path();
    // At the root parent_path returns the same path ("/" or "C:\"), and a relative path's top ends
    // in an empty one; either ends the walk after the root has been checked.
    if (parent.empty() || parent == folder) break;
    folder = std::move(parent);
  }
  if (found.empty()) return testing::AssertionSuccess();
  auto failure = testing::AssertionFailure()
                 << "above the test folder " << dir.path() << " lies what detection looks for:";
  for (const std::string& path : found) failure << "\n  " << path;
  return failure << "\nRemove them, or point the temp folder elsewhere (TMPDIR; TEMP on Windows).";
}

void make_dirs(std::string_view path) { fs::create_directories(fs_path(path)); }

void write_text(std::string_view path, std::string_view bytes) {
  fs::path p = fs_path(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Both a file that could not be opened and a short write leave the stream failed, so one check
  // covers both.
  if (!out) throw std::runtime_error("cannot write " + std::string(path));
}

std::optional<std::string> read_text(std::string_view path) {
  std::ifstream in(fs_path(path), std::ios::binary);
  // A missing or unreadable file gives nullopt, and an empty file gives an empty string.
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string bin_folder() { return platform::program_folder(); }

std::string built_program(std::string_view base_name) {
  return platform::path_join(bin_folder(), std::string(base_name) + std::string(exe_suffix()));
}

std::string install_program(std::string_view base_name, std::string_view folder,
                            std::string_view file_name) {
  std::string target = platform::path_join(folder, file_name);
  make_dirs(folder);
  fs::copy_file(fs_path(built_program(base_name)), fs_path(target),
                fs::copy_options::overwrite_existing);
  // The owner's permissions are added to the copy's without removing any, so the copy can be run
  // and later overwritten.
  fs::permissions(fs_path(target), fs::perms::owner_all, fs::perm_options::add);
  return target;
}

bool is_system_error_text(std::string_view text) {
  constexpr std::string_view mark = " (os error ";
  std::size_t at = text.rfind(mark);
  // at == 0 rejects a text with no message before the mark. rfind makes the last mark count.
  if (at == std::string_view::npos || at == 0 || !text.ends_with(')')) return false;
  // For "cannot open (os error 2)", the mark starts at 11 and is 11 long, so the code is the 1
  // character at 22, "2", and the character before the mark is 'n'.
  std::string_view code = text.substr(at + mark.size(), text.size() - at - mark.size() - 1);
  char before = text[at - 1];
  return !code.empty() && code.find_first_not_of("0123456789") == std::string_view::npos &&
         before != ' ' && before != '\t' && before != '\n' && before != '\r';
}

std::string_view exe_suffix() { return KZM4_EXE_SUFFIX; }

bool on_windows() { return exe_suffix() == ".exe"; }

std::optional<nlohmann::json> wait_for_game_record(std::string_view game_folder, double seconds) {
  std::string record = platform::path_join(game_folder, "fake_game_record.json");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto text = read_text(record)) {
      // Parsing without exceptions turns a file that is still half written into a discarded value,
      // and the loop then tries again 20 ms later. A zero or negative wait returns nullopt at
      // once.
      auto json = nlohmann::json::parse(*text, nullptr, false);
      if (!json.is_discarded()) return json;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

PathGuard::PathGuard() : saved_(platform::get_env("PATH")) {}
// A PATH that was unset at construction comes back as an empty value.
PathGuard::~PathGuard() { platform::set_env("PATH", saved_.value_or("")); }

}  // namespace kzm4::test
