// The widgets the panels draw with: a thin layer over ImGui, which records every widget of the
// frame (kind, label, id, rectangle, state, hover text, colour) only where a recorder is given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ImFont;

namespace kzm4::gui {

class Frame;
enum class WidgetKind : std::uint8_t;
struct Widget;

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Colour&) const = default;
};

// rgb(220,150,60): warnings.
inline constexpr Colour WARNING_COLOUR{220, 150, 60, 255};

enum class TextStyle : std::uint8_t { Plain, Heading, Strong, Dimmed, Coloured };

class Ui {
 public:
  // Fonts and the frame come from the Frame that owns this layer.
  void attach(Frame* frame) { frame_ = frame; }
  Frame& frame() { return *frame_; }
  void begin_frame();
  // Each widget drawn from now on is added to `widgets`, which every frame starts afresh; null
  // records nothing. Only the headless frame records (the tests find widgets by label in it):
  // the window draws without keeping anything.
  void record_widgets_into(std::vector<Widget>* widgets) { recorded_ = widgets; }

  // Panels: top and bottom are as high as their contents (at least 20 points), the central
  // panel takes the rest; each draws a separator line towards the central panel.
  void top_panel(std::string_view id, const std::function<void()>& body);
  void bottom_panel(std::string_view id, const std::function<void()>& body);
  void central_panel(const std::function<void()>& body);
  void vertical_scroll(const std::function<void()>& body);

  void label(std::string_view text, TextStyle style = TextStyle::Plain,
             std::optional<Colour> colour = std::nullopt);
  void heading(std::string_view text) { label(text, TextStyle::Heading); }
  void dimmed(std::string_view text) { label(text, TextStyle::Dimmed); }
  void coloured(std::string_view text, Colour colour) { label(text, TextStyle::Coloured, colour); }
  // Sets the hover text of the widget drawn last; `when_disabled` shows it on a disabled one.
  void hover_text(std::string_view text, bool when_disabled = false);

  struct ButtonLook {
    float min_width = 0;
    bool selected = false;
    bool enabled = true;
    bool strong = false;
  };
  // True in the frame of a click. `id` keeps equal texts apart.
  bool button(std::string_view text, std::string_view id, ButtonLook look);
  bool button(std::string_view text) { return button(text, text, ButtonLook{}); }
  bool selectable(std::string_view text, bool selected, bool enabled = true);
  // True when toggled; `value` then holds the new state.
  bool checkbox(std::string_view id, bool& value);
  bool radio(std::string_view text, bool selected);
  // Edits `text` in place; true when it changed.
  bool text_field(std::string_view id, std::string& text, float width);
  // A closed box showing `shown`; while open, `entries` draws the list. Its id text is `id`.
  void combo(std::string_view id, std::string_view shown, float width,
             const std::function<void()>& entries);
  bool combo_entry(std::string_view text, bool selected);
  // Two columns, `column_gap` apart, rows `row_gap` apart; `body` fills them cell by cell. The
  // grid is spaced from its neighbours like one item.
  void grid(std::string_view id, float column_gap, float row_gap,
            const std::function<void()>& body);
  // Moves to a cell of the grid: column 0 starts a new row.
  void grid_cell(int column);
  // A collapsible header that starts closed; `body` is drawn indented while it is open.
  void collapsing(std::string_view title, std::string_view id, const std::function<void()>& body);
  // Widgets side by side; `wrap` starts a new line when the next one does not fit.
  void horizontal(bool wrap, const std::function<void()>& body);
  // A vertical gap: the next item starts `points` lower than it would without it, so a gap
  // between two items comes on top of the usual item spacing, and one at the start of a region
  // lies between its top and the first item.
  void space(float points);
  // A line across the region, in an item 6 points high.
  void separator();

  // Ids under the current stack, as the toolkit derives them.
  void push_id(std::string_view id);
  void pop_id();

 private:
  void place(float width);
  // The widget drawn last, as recorded; null when nothing is recorded.
  Widget* record(WidgetKind kind, std::string_view label);
  void record_region(std::string_view id);

  Frame* frame_ = nullptr;
  std::vector<Widget>* recorded_ = nullptr;
  int row_depth_ = 0;  // inside horizontal()
  bool row_wrap_ = false;
  bool row_first_ = true;
  float panel_top_ = 0;     // height taken by the top panel
  float panel_bottom_ = 0;  // height taken by the bottom panel
};

}  // namespace kzm4::gui
