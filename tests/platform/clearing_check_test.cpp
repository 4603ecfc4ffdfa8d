// The inside-the-folder check's decisions, driven with a stand-in for the system's queries:
// Windows paths, with final paths that the system cannot always give.
#include "clearing_check.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <variant>

#include "platform/path.h"

namespace {

using platform::clearing::Identity;

// Entries by path, each with its identity, whether it is a link, and where it really lies (none
// where the system cannot say); anything not added is missing.
class StandInSystem final : public platform::clearing::Resolver {
 public:
  struct Entry {
    Identity id;
    bool link = false;
    std::optional<std::string> real;
  };
  std::map<std::string, Entry> entries;
  std::set<std::string> unreadable;  // identity queries that fail

  platform::Result<Identity> identity(const std::string& path) override {
    if (unreadable.count(path)) return platform::Error{"cannot read " + path};
    if (auto* e = find(path)) return e->id;
    return platform::Error{"missing " + path};
  }
  platform::Result<std::string> real_path(const std::string& path) override {
    auto* e = find(path);
    if (!e) return platform::Error{"missing " + path};
    if (!e->real) return platform::Error{"no final path for " + path};
    return *e->real;
  }
  platform::Result<bool> is_link(const std::string& path) override {
    if (auto* e = find(path)) return e->link;
    return platform::Error{"missing " + path};
  }
  std::optional<std::string> parent(const std::string& path) override {
    return platform::win_path::parent(path);
  }
  std::optional<std::string> file_name(const std::string& path) override {
    return platform::win_path::file_name(path);
  }

 private:
  Entry* find(const std::string& path) {
    auto found = entries.find(path);
    return found == entries.end() ? nullptr : &found->second;
  }
};

const std::string GAME = "\\\\?\\C:\\rel\\game";

std::string c(std::string_view rel) { return "\\\\?\\C:\\" + std::string(rel); }

// C:\ holds rel\game with a\b\disc.iso and a link dlink to C:\outside; C:\outside holds
// disc.iso; C:\a-link leads to game\a; D:\ is another volume with disc.iso.
class ClearingCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::string_view rel : {"", "rel", "rel\\game", "rel\\game\\a", "rel\\game\\a\\b",
                                 "rel\\game\\a\\b\\disc.iso", "outside", "outside\\disc.iso"}) {
      plain(c(rel), 1);
    }
    plain("\\\\?\\D:\\", 2);
    plain("\\\\?\\D:\\disc.iso", 2);
    alias(c("rel\\game\\dlink"), c("outside"), true);
    alias(c("rel\\game\\dlink\\disc.iso"), c("outside\\disc.iso"), false);
    alias(c("a-link"), c("rel\\game\\a"), true);
    alias(c("a-link\\b"), c("rel\\game\\a\\b"), false);
    alias(c("a-link\\b\\disc.iso"), c("rel\\game\\a\\b\\disc.iso"), false);
  }
  void plain(const std::string& path, std::uint64_t volume) {
    system.entries[path] = {{volume, 0, next_index++}, false, path};
  }
  // Another name for what `of` names.
  void alias(const std::string& path, const std::string& of, bool link) {
    system.entries[path] = {system.entries.at(of).id, link, system.entries.at(of).real};
  }
  // The system cannot say where these lie: under wine no path longer than MAX_PATH has one.
  void no_final_paths(std::string_view below) {
    for (auto& [path, entry] : system.entries) {
      if (path.starts_with(below)) entry.real.reset();
    }
  }
  std::variant<bool, std::string> check(const std::string& path) {
    auto reaches = platform::clearing::reaches(system, system.entries.at(GAME).id, path);
    if (!reaches) return reaches.error().text;
    return reaches.value();
  }

  std::uint64_t next_index = 100;
  StandInSystem system;
};

using Answer = std::variant<bool, std::string>;

TEST_F(ClearingCheck, FinalPathsDecide) {
  struct Case {
    std::string path;
    Answer answer;
  } cases[] = {
      {c("rel\\game\\a\\b\\disc.iso"), true},
      {c("a-link\\b\\disc.iso"), true},         // a link from outside into the folder
      {c("rel\\game\\dlink\\disc.iso"), true},  // through a link that goes with it
      {c("outside\\disc.iso"), false},
      {"\\\\?\\D:\\disc.iso", false},
      {c("rel\\game"), true},
      {c("rel"), false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.path);
    EXPECT_EQ(check(t.path), t.answer);
  }
}

// Without final paths the path's own folders decide by identity, as long as no link among them
// hides where they lead; a query that fails is never a "no".
TEST_F(ClearingCheck, WithoutFinalPathsTheFoldersOfThePathDecide) {
  no_final_paths(c("rel"));
  no_final_paths(c("a-link"));
  struct Case {
    std::string name, path;
    Answer answer;
  } cases[] = {
      {"three levels deep", c("rel\\game\\a\\b\\disc.iso"), true},
      {"through a link in game\\", c("rel\\game\\dlink\\disc.iso"), true},
      {"the folder itself", c("rel\\game"), true},
      {"outside, in plain folders", c("outside\\disc.iso"), false},
      {"a link that cannot be followed", c("a-link\\b\\disc.iso"),
       "no final path for " + c("a-link")},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(check(t.path), t.answer);
  }
}

TEST_F(ClearingCheck, TheRootWithoutAFinalPath) {
  no_final_paths("\\\\?\\");
  // Another volume holds nothing of game\ but through a link; the same volume cannot tell.
  EXPECT_EQ(check("\\\\?\\D:\\disc.iso"), Answer(false));
  EXPECT_EQ(check(c("outside\\disc.iso")), Answer("no final path for " + c("")));
}

TEST_F(ClearingCheck, AnUnreadableFolderIsNeverANo) {
  struct Case {
    std::string unreadable, path;
  } cases[] = {
      {c("outside\\disc.iso"), c("outside\\disc.iso")},
      {c("outside"), c("outside\\disc.iso")},
      {c(""), c("outside\\disc.iso")},
      // A folder above the real path of the link's target.
      {c("rel\\game\\a"), c("a-link\\b\\disc.iso")},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.unreadable);
    system.unreadable = {t.unreadable};
    EXPECT_EQ(check(t.path), Answer("cannot read " + t.unreadable));
    no_final_paths(c("o"));
    no_final_paths(c("r"));
    no_final_paths(c("a"));
    EXPECT_TRUE(std::holds_alternative<std::string>(check(t.path)));
    SetUp();
  }
}

}  // namespace
