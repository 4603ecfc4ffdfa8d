// The frame without a window: frames driven by the caller, input injected, widgets found by
// label in the record of the last frame. Serves the tests, the benchmarks and the layout probe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kzm4/gui/frame.h"
#include "kzm4/gui/ui.h"
#include "kzm4/gui/widget.h"

namespace kzm4::gui {

class Headless {
 public:
  explicit Headless(Size points = {640, 600}, float scale = 1.0f);

  Frame& frame() { return frame_; }
  // Runs `count` frames of `app`; the input injected before the first goes to the first.
  void step(App& app, int count = 1);
  const std::vector<Widget>& widgets() const { return widgets_; }
  // The first widget of the last frame with that kind and label, or null.
  const Widget* find(WidgetKind kind, std::string_view label) const;
  std::vector<Widget> find_all(WidgetKind kind, std::string_view label) const;

  // The pointer's position and the mouse buttons (0 left) as the window system reports them;
  // like the window's, they are read anew for every frame, also while the frame drops input.
  void move_mouse(float x, float y);
  void mouse_button(int button, bool down) { buttons_.at(button) = down; }
  // A left click in the middle of the widget, over real frames: move, press, release, and one
  // frame more so that what the click changed is drawn. False when no such widget was drawn.
  bool click(App& app, WidgetKind kind, std::string_view label, int nth = 0);
  void click_at(App& app, float x, float y);
  // A key event for the next frame, with the key held down for the toolkit while `pressed`,
  // and the character it types, if any. Dropped while the frame drops input.
  void key(const KeyEvent& event, char32_t typed = 0);
  void type(std::string_view text);
  // The hover text that ImGui drew in the last frame, read back from the glyphs of its tooltip
  // window; white space draws no glyph, so it is left out. Empty when no tooltip was drawn.
  std::string drawn_hover_glyphs() const;
  // A digest of the last frame's draw data: equal digests drew the same.
  std::uint64_t draw_digest() const;

 private:
  std::vector<Widget> widgets_;  // of the last frame, as the frame's Ui records them
  Frame frame_;
  Size points_;
  MouseButtons buttons_{};
};

}  // namespace kzm4::gui
