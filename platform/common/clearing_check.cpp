// Whether clearing a folder reaches a path, over the few queries it needs.
#include "clearing_check.h"

#include <deque>
#include <vector>

namespace platform::clearing {
namespace {

// As many links as Linux follows on the way along one path.
constexpr int MAX_LINKS = 40;

// Whether the real path, or a folder above it, is the folder.
Result<bool> real_path_within(Resolver& system, const std::string& real, const Identity& folder) {
  for (std::optional<std::string> at = real; at; at = system.parent(*at)) {
    auto id = system.identity(*at);
    if (!id) return id.error();
    if (id.value() == folder) return true;
  }
  return false;
}

// Whether a plain entry that the walk reached from a folder lying outside (or a root) lies in
// the folder all the same: where it really lies decides.
Result<bool> lies_within(Resolver& system, const std::string& path, const Identity& id,
                         const Identity& folder, bool is_root) {
  auto real = system.real_path(path);
  if (real) return real_path_within(system, real.value(), folder);
  // Where the system cannot say, the walk so far decides, since it follows every link itself.
  // Wine gives each drive letter a volume serial of its own, so the folder spelt with another
  // letter shows by its file index alone.
  if (id.file_high == folder.file_high && id.file_low == folder.file_low) return true;
  // A root on another volume holds nothing of the folder but through a link.
  if (is_root) {
    if (id.volume != folder.volume) return false;
    return real.error();
  }
  // A plain entry of a folder that lies outside.
  return false;
}

// The path taken one entry at a time, as the system resolves it: `stack` holds the entries
// passed so far (none of them a link), `pending` the names still to go.
class PathWalk {
 public:
  PathWalk(Resolver& system, const Cleared& cleared) : system_(system), cleared_(cleared) {}

  Result<bool> run(const std::string& path) {
    auto reached = start_at(path);
    while (reached && !reached.value() && !pending_.empty()) reached = step();
    return reached;
  }

 private:
  Result<bool> step() {
    std::string name = std::move(pending_.front());
    pending_.pop_front();
    if (name == "..") {
      // The holder of the entry passed last, which is no link: what the system takes too.
      if (stack_.size() > 1) stack_.pop_back();
      return false;
    }
    std::string at = system_.join(stack_.back(), name);
    auto entry = system_.entry(at);
    if (!entry) return entry.error();
    if (entry.value().link) {
      if (cleared_.entry.link && entry.value().id == cleared_.entry.id) return true;
      return follow(at);
    }
    auto removed = removes(at, entry.value().id, false);
    if (removed && !removed.value()) stack_.push_back(std::move(at));
    return removed;
  }

  // Goes on from the head of an absolute path, its names before those still to go.
  Result<bool> start_at(const std::string& absolute) {
    PathParts parts = system_.split(absolute);
    pending_.insert(pending_.begin(), parts.names.begin(), parts.names.end());
    stack_.clear();
    auto entry = system_.entry(parts.head);
    if (!entry) return entry.error();
    auto removed = removes(parts.head, entry.value().id, true);
    if (removed && !removed.value()) stack_.push_back(parts.head);
    return removed;
  }

  Result<bool> follow(const std::string& link) {
    if (++links_ > MAX_LINKS) return Error{"too many links on the way to " + link};
    auto target = system_.link_target(link);
    if (!target) return target.error();
    if (!target.value()) {
      auto real = system_.real_path(link);
      if (!real) return real.error();
      return start_at(real.value());
    }
    const std::string& to = *target.value();
    PathParts parts = system_.split(to);
    if (!parts.head.empty()) return start_at(to);
    // Relative to the folder that holds the link.
    pending_.insert(pending_.begin(), parts.names.begin(), parts.names.end());
    return false;
  }

  // Whether clearing removes the plain entry.
  Result<bool> removes(const std::string& path, const Identity& id, bool is_root) {
    if (cleared_.entry.link) return cleared_.removed.count(id) > 0;
    if (id == cleared_.folder) {
      // The folder goes, but it is made afresh where it stood: a path that only steps back out
      // of it still leads where it did.
      return pending_.empty() || pending_.front() != "..";
    }
    if (cleared_.removed.count(id)) return true;
    return lies_within(system_, path, id, cleared_.folder, is_root);
  }

  Resolver& system_;
  const Cleared& cleared_;
  std::vector<std::string> stack_;
  std::deque<std::string> pending_;
  int links_ = 0;
};

// Gathers the identity of every file and folder that the removal walk deletes.
class Gatherer final : public tree_removal::Visitor {
 public:
  Gatherer(Resolver& system, std::set<Identity>& removed) : system_(system), removed_(removed) {}
  Failure entry(const std::string& path, tree_removal::EntryKind kind) override {
    if (kind != tree_removal::EntryKind::file && kind != tree_removal::EntryKind::folder) {
      return std::nullopt;
    }
    auto entry = system_.entry(path);
    if (!entry) return entry.error();
    removed_.insert(entry.value().id);
    return std::nullopt;
  }

 private:
  Resolver& system_;
  std::set<Identity>& removed_;
};

}  // namespace

Result<Cleared> folder_to_clear(Resolver& system, const std::string& folder) {
  auto entry = system.entry(folder);
  if (!entry) return entry.error();
  auto named = system.identity(folder);
  if (!named) return named.error();
  return Cleared{entry.value(), named.value(), {}};
}

Result<Cleared> what_clearing_removes(tree_removal::FileSystem& tree, Resolver& system,
                                      const std::string& folder) {
  auto cleared = folder_to_clear(system, folder);
  if (!cleared || cleared.value().entry.link) return cleared;
  Gatherer gatherer(system, cleared.value().removed);
  if (auto failed = tree_removal::walk(tree, folder, gatherer)) return *failed;
  return cleared;
}

Result<bool> reaches(Resolver& system, const Cleared& cleared, const std::string& path) {
  return PathWalk(system, cleared).run(path);
}

bool windows_entry_is_link(std::uint32_t attributes, std::uint32_t reparse_tag) {
  constexpr std::uint32_t REPARSE_POINT = 0x400;        // FILE_ATTRIBUTE_REPARSE_POINT
  constexpr std::uint32_t NAME_SURROGATE = 0x20000000;  // IsReparseTagNameSurrogate
  if (!(attributes & REPARSE_POINT)) return false;
  return reparse_tag == 0 || (reparse_tag & NAME_SURROGATE) != 0;
}

std::optional<std::string> windows_link_path(std::string_view substitute, bool relative) {
  if (relative) {
    // Relative to the link's folder; a name rooted on the drive ("\x", "C:x") is not.
    if (substitute.empty() || substitute[0] == '\\' || substitute[0] == '/' ||
        (substitute.size() > 1 && substitute[1] == ':')) {
      return std::nullopt;
    }
    return std::string(substitute);
  }
  // The object manager's "\??\" stands for the verbatim "\\?\".
  if (!substitute.starts_with("\\??\\")) return std::nullopt;
  return "\\\\?\\" + std::string(substitute.substr(4));
}

}  // namespace platform::clearing
