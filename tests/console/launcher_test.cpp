// The interactive editor run in-process: which stream each reply goes to, in what order.
#include "kzm4/console/launcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "buffer_streams.h"
#include "kzm4/config.h"
#include "kzm4/console/setting_lines.h"
#include "kzm4/detect.h"
#include "platform/console.h"
#include "platform/path.h"
#include "test_support.h"

namespace kzm4::console {
namespace {

using test::BufferStreams;
using test::Stream;
using test::TempDir;
using test::Write;

// Printed once after the first listing; the expected writes compare it byte for byte.
constexpr std::string_view LOOP_HELP =
    "\nType  key=value  to change one, a preset name (Performance / Balanced / Quality),\n"
    "'list' to re-show, 'help' for what each one does, 'l' to launch, Enter to quit.\n";

TEST(InteractiveLoop, EachReplyIsOneWriteOnItsStreamInOrder) {
  TempDir dir("kzm4-tui-loop");
  // Never launched here, so plain files stand in for the build.
  test::write_text(dir / "kzm4retail.exe", "");
  test::write_text(dir / "game/default.xex", "");
  Config start = prepare_config(dir.path());

  // Inputs trace as: a bad boolean and an out-of-range scale are rejected; padded list and list
  // followed by an ideographic space are trimmed and list; LIST is not a command; QUALITY applies
  // a preset, so preset names ignore case; the trailing carriage return is dropped from
  // window_width; help lists again; the blank line ends the loop before fullscreen=false.
  BufferStreams io({"fullscreen=maybe", "resolution_scale=9", "  list  ", "list\u3000", "LIST",
                    "QUALITY", "window_width=640\r", "help", " \t", "fullscreen=false"});
  EXPECT_EQ(run_launcher({}, dir.path(), io), 0);

  Config quality = start;
  apply_preset(quality, "Quality");
  Config after = quality;
  after.game["window_width"] = "640";
  const std::string prompt = "> ";
  // Each reply is a single write and each prompt another; a rejected value sends its reason to err
  // first, then the not-a-setting line to out.
  const std::vector<Write> expected = {
      {Stream::Out, "KZM4 launcher. Settings live in " + (dir / "launcher.json") + "\n" +
                        settings_listing(start, false) + std::string(LOOP_HELP)},
      {Stream::Out, prompt},
      {Stream::Err, "fullscreen: expected true or false\n"},
      {Stream::Out, "not a setting: fullscreen=maybe   (type 'list')\n"},
      {Stream::Out, prompt},
      {Stream::Err, "resolution_scale: expected one of 1, 2, 3, 4, 5, 6, 7, 8\n"},
      {Stream::Out, "not a setting: resolution_scale=9   (type 'list')\n"},
      {Stream::Out, prompt},
      {Stream::Out, settings_listing(start, false)},
      {Stream::Out, prompt},
      {Stream::Out, settings_listing(start, false)},
      {Stream::Out, prompt},
      {Stream::Out, "not a setting: LIST   (type 'list')\n"},
      {Stream::Out, prompt},
      {Stream::Out, "Quality preset applied.\n"},
      {Stream::Out, prompt},
      {Stream::Out, "ok\n"},
      {Stream::Out, prompt},
      {Stream::Out, settings_listing(after, true)},
      {Stream::Out, prompt},
  };
  // Sizes are checked first, so indexing both lists in the loop stays in range.
  ASSERT_EQ(io.writes().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(io.writes()[i].stream, expected[i].stream);
    EXPECT_EQ(io.writes()[i].text, expected[i].text);
  }
  // The line after the blank one was never read.
  EXPECT_EQ(load_config(dir.path()), after);
}

// The console, and before each line is read, what launcher.json holds at that moment.
class WatchedStreams final : public platform::ConsoleStreams {
 public:
  WatchedStreams(std::string folder, std::vector<std::string> input)
      : folder_(std::move(folder)), inner_(std::move(input)) {}

  void write_out(std::string_view text) override { inner_.write_out(text); }
  void write_err(std::string_view text) override { inner_.write_err(text); }
  void flush_out() override { inner_.flush_out(); }
  std::optional<std::string> read_line() override {
    // A missing launcher.json is recorded as nullopt rather than as a loaded default config.
    if (test::read_text(platform::path_join(folder_, "launcher.json"))) {
      on_disk_.push_back(load_config(folder_));
    } else {
      on_disk_.push_back(std::nullopt);
    }
    return inner_.read_line();
  }

  const std::vector<std::optional<Config>>& on_disk() const { return on_disk_; }

 private:
  std::string folder_;
  BufferStreams inner_;
  std::vector<std::optional<Config>> on_disk_;
};

TEST(InteractiveLoop, EachAcceptedLineIsSavedBeforeTheNextIsRead) {
  TempDir dir("kzm4-tui-loop");
  test::write_text(dir / "kzm4retail.exe", "");
  test::write_text(dir / "game/default.xex", "");
  Config start = prepare_config(dir.path());

  // Six lines, six reads: the empty last line ends the loop, and the lowercase performance still
  // applies the Performance preset.
  WatchedStreams io(dir.path(), {"window_width=640", "list", "performance", "fullscreen=maybe",
                                 "fullscreen=false", ""});
  EXPECT_EQ(run_launcher({}, dir.path(), io), 0);

  Config width = start;
  width.game["window_width"] = "640";
  Config performance = width;
  apply_preset(performance, "Performance");
  Config windowed = performance;
  windowed.game["fullscreen"] = "false";
  // Start-up writes nothing; each change is on disk by the next prompt.
  const std::vector<std::optional<Config>> expected = {std::nullopt, width,       width,
                                                       performance,  performance, windowed};
  ASSERT_EQ(io.on_disk().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(io.on_disk()[i], expected[i]);
  }
}

TEST(InteractiveLoop, InputThatIsNotUtf8EndsTheLoopAfterSaving) {
  TempDir dir("kzm4-tui-loop");
  test::write_text(dir / "kzm4retail.exe", "");
  test::write_text(dir / "game/default.xex", "");

  // The second line holds bytes that are not UTF-8; it ends the loop, so fullscreen=false is never
  // read.
  BufferStreams io({"window_width=800", "window_height=\xff\xfe", "fullscreen=false"});
  EXPECT_EQ(run_launcher({}, dir.path(), io), 0);
  ASSERT_GE(io.writes().size(), 2u);
  // The loop stops silently after its prompt: no message on either stream, and run_launcher still
  // returns 0.
  EXPECT_EQ(io.writes().back(), (Write{Stream::Out, "> "}));
  EXPECT_EQ(io.err(), "");
  Config saved = load_config(dir.path());
  EXPECT_EQ(saved.game.at("window_width"), "800");
  // The change accepted before the bad line is on disk, while window_height and fullscreen keep
  // their earlier values.
  EXPECT_EQ(saved.game.at("window_height"), "0");
  EXPECT_EQ(saved.game.at("fullscreen"), "true");
}

TEST(PresetNames, AreTheTableNamesInOrder) {
  // preset_names returns the names in the order of the PRESETS table.
  EXPECT_EQ(preset_names(PRESETS),
            (std::vector<std::string_view>{"Performance", "Balanced", "Quality"}));
}

}  // namespace
}  // namespace kzm4::console
