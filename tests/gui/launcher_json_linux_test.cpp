// How often the window opens launcher.json, as the kernel counts it: once, at the start. The
// close decides by what that one read gave, and a second read could see another file.
#include <sys/inotify.h>
#include <unistd.h>

#include <array>

#include "gui_fixture.h"

namespace kzm4::gui::test {
namespace {

using kzm4::test::write_text;

// The opens of the file `name` in `folder` since the counter was made.
class OpenCount {
 public:
  OpenCount(const std::string& folder, std::string name)
      : name_(std::move(name)), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    // With the closes watched too, two opens in a row are two events: the kernel merges only
    // equal events that follow each other.
    EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE), 0);
  }
  ~OpenCount() { close(fd_); }
  OpenCount(const OpenCount&) = delete;
  OpenCount& operator=(const OpenCount&) = delete;

  int now() {
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
      ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n <= 0) return count_;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        if ((event->mask & IN_OPEN) != 0 && event->len > 0 && name_ == event->name) ++count_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  std::string name_;
  int fd_;
  int count_ = 0;
};

TEST(LauncherJsonReads, TheFileIsReadOnceFromTheStartToTheClose) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"a valid file", config_to_json(Config{})},
      {"a file that does not load", "{\"lean_exe\": \"x\",}"},
  };
  Headless h;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder("kzm4-gui-reads");
    write_text(folder / "launcher.json", c.file);
    OpenCount opens(folder.path(), "launcher.json");
    LauncherApp app(folder.path());
    h.step(app, 3);
    EXPECT_EQ(opens.now(), 1) << "at the start";
    app.on_exit();
    EXPECT_EQ(opens.now(), 1) << "through the close";
  }
}

}  // namespace
}  // namespace kzm4::gui::test
