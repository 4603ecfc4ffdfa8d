// The application frame: one ImGui context with its fonts, the per-frame key events, and the
// application interface that the GLFW window and the headless harness both drive.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kzm4/gui/ui.h"

struct ImFont;

namespace kzm4::gui {

// Keys by their role, as far as the launcher tells them apart; every other key is `Other` and
// known by its name alone.
enum class Key : std::uint8_t {
  Other,
  Escape,  // cancels a key capture
  Equals,  // the key of '=' and '+', bound under the name "Plus"
};

struct KeyEvent {
  Key key = Key::Other;
  bool pressed = false;  // going down, not up
  bool repeat = false;   // an auto-repeat of a held key
  std::string name;      // the frame's name of the key
  int code = -1;         // the window system's key code (GLFW), -1 when it has none
};

// The frame's key for a GLFW key code; modifier keys give none, since they are never presses
// of their own.
std::optional<KeyEvent> key_event_for(int glfw_key, bool pressed, bool repeat);

using MouseButtons = std::array<bool, 5>;

struct Size {
  float width = 0;
  float height = 0;
};

// The frame's state between and within frames, handed to the application in every call.
class Frame {
 public:
  Frame();
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  Ui& ui() { return ui_; }
  const Ui& ui() const { return ui_; }

  // The key events that arrived for this frame, oldest first.
  const std::vector<KeyEvent>& key_events() const { return keys_; }
  void add_key_event(KeyEvent event) { keys_.push_back(std::move(event)); }
  // Removes every input event still pending in this frame (keys, typed characters, keyboard
  // navigation, mouse presses, releases and the wheel), so that no widget of this frame sees
  // them and none acts on them later.
  void consume_key();

  // The mouse buttons (left, right, middle, ...) held down as the window system reports them
  // for the next frame. A button whose input was dropped stays up for the widgets until it
  // has been reported up once, so that its release cannot click.
  void report_buttons(const MouseButtons& down) { reported_ = down; }

  // The size in points of the monitor that shows the window, once the window system told it.
  std::optional<Size> monitor_size() const { return monitor_size_; }
  void set_monitor_size(std::optional<Size> size) { monitor_size_ = size; }

  // Runs a call that holds the window still (a native dialog). The input that reaches the
  // window meanwhile is dropped afterwards, so that a click given to the frozen window does
  // not land on whatever lies under the pointer once it wakes.
  void run_blocking(const std::function<void()>& call);
  // Set by the window: delivers the window system's pending events with the input dropped.
  std::function<void()> drop_pending_input;
  // True while run_blocking runs: the window's input callbacks drop what they get.
  bool dropping_input() const { return dropping_; }

  // Text the window must be able to draw: code points the fonts lack are looked up in the
  // system's fonts before the next frame.
  void want_glyphs(std::string_view text);
  // Whether the next frame needs new font textures (glyphs added, or a new scale).
  bool fonts_outdated() const;
  // Rebuilds the font atlas at `scale` pixels per point; true when it was rebuilt.
  bool refresh_fonts(float scale);
  float scale() const { return scale_; }

  ImFont* body_font() const { return body_; }
  ImFont* strong_font() const { return strong_; }
  ImFont* heading_font() const { return heading_; }

  // Starts a frame of `points` size at the current scale, `seconds` after the last one.
  void begin_frame(Size points, float seconds);
  // Ends the frame: the draw data is ready, this frame's key events are gone.
  void end_frame();

 private:
  void build_fonts();

  Ui ui_;
  std::vector<KeyEvent> keys_;
  MouseButtons reported_{};
  MouseButtons ignored_{};  // up for the widgets until reported up
  std::optional<Size> monitor_size_;
  bool dropping_ = false;
  float scale_ = 0;             // 0: no atlas yet
  std::set<char32_t> covered_;  // looked up already, found or not
  std::vector<char32_t> wanted_;
  struct Fonts;
  std::unique_ptr<Fonts> fonts_;  // the system fonts' bytes and the glyph ranges of each font
  ImFont* body_ = nullptr;
  ImFont* strong_ = nullptr;
  ImFont* heading_ = nullptr;
};

// The application behind the frame. The frame stores nothing between runs, so saving state,
// an auto-save period, the toolkit's memory and a raw input hook have nothing to do.
class App {
 public:
  virtual ~App() = default;
  virtual void update(Frame& frame) = 0;
  virtual void on_exit() {}
  // Red, green and blue 12 with alpha 180, unmultiplied.
  virtual std::array<float, 4> clear_color() const {
    return {12 / 255.0f, 12 / 255.0f, 12 / 255.0f, 180 / 255.0f};
  }
};

// The creation context is the frame itself.
using AppCreator = std::function<std::unique_ptr<App>(Frame&)>;

// The window's pixels per point, as the window's loop follows them frame by frame. The window
// system keeps the minimum size in pixels, so it is set again at every new scale.
class WindowScale {
 public:
  using SetMinSize = std::function<void(int width, int height)>;  // in pixels
  WindowScale(Size min_points, SetMinSize set_min_size)
      : min_points_(min_points), set_min_size_(std::move(set_min_size)) {}
  // The scale the window reports now; true when it differs from the one before (the first one
  // does). The minimum size is then set for it.
  bool follow(float scale);
  float scale() const { return scale_; }

 private:
  Size min_points_;
  SetMinSize set_min_size_;
  float scale_ = 0;  // 0: none yet
};

struct WindowOptions {
  Size inner_size;
  Size min_inner_size;
};

// Opens the window titled `app_name`, runs the application until the window closes and
// on_exit has run. Returns the window system's description of a failure to start, else none.
std::optional<std::string> run_native(std::string_view app_name, const WindowOptions& options,
                                      const AppCreator& create);

}  // namespace kzm4::gui
