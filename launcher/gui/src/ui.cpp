// The widgets over ImGui, each recorded for a recorder with what a test needs to find it.
#include "kzm4/gui/ui.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "kzm4/gui/frame.h"
#include "kzm4/gui/widget.h"

namespace kzm4::gui {

namespace {

// The least height of a top or bottom panel, so a panel with nothing in it still takes 20 points.
constexpr float PANEL_MIN_HEIGHT = 20.0f;
// The height a separator takes in the layout; its line is drawn across the middle, at the floor of
// its top plus 3.
constexpr float SEPARATOR_HEIGHT = 6.0f;
// With auto-resize, a panel's height follows its content; top_panel and bottom_panel read that
// height back so the central panel can fit between them.
constexpr ImGuiWindowFlags PANEL_FLAGS =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_AlwaysAutoResize;

// Each channel is clamped, scaled and rounded to the nearest byte: 0.5 gives 127.5 + 0.5, which
// becomes 128, and 1.2 clamps to 255.
Colour colour_of(const ImVec4& c) {
  auto byte = [](float f) {
    return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  return {byte(c.x), byte(c.y), byte(c.z), byte(c.w)};
}

// The inverse of colour_of: byte 255 becomes 1.0, so a round trip gives back the same bytes.
ImVec4 vec_of(Colour c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

// ImGui takes an end pointer here, so only the view's own characters are read and no terminator is
// needed.
const char* end_of(std::string_view text) { return text.data() + text.size(); }

// With hiding after "##" turned off, the whole text is measured, matching how button draws its
// text.
float text_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), end_of(text), false).x;
}

// The clip rect is widened to the full screen so the line can lie on the panel's border, and it
// spans the whole display width.
void panel_edge(float y) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PushClipRectFullScreen();
  draw->AddLine(ImVec2(0, y), ImVec2(ImGui::GetIO().DisplaySize.x, y),
                ImGui::GetColorU32(ImGuiCol_Separator));
  draw->PopClipRect();
}

}  // namespace

// panel_top_ and panel_bottom_ stay zero until this frame's panels set them, so central_panel fits
// correctly only when it is called after the top and bottom panels.
void Ui::begin_frame() {
  if (recorded_ != nullptr) recorded_->clear();
  row_depth_ = 0;
  panel_top_ = 0;
  panel_bottom_ = 0;
}

// Must come right after the ImGui item call, since the id and rect are read from the last item.
// Returns null when nothing records, so callers skip their extra fields. The colour is the style's
// text colour, and callers that drew in another colour overwrite it.
Widget* Ui::record(WidgetKind kind, std::string_view label) {
  // Every text drawn tells the frame which glyphs the fonts must have, recorded or not.
  frame_->want_glyphs(label);
  if (recorded_ == nullptr) return nullptr;
  Widget& w = recorded_->emplace_back();
  w.kind = kind;
  w.label = std::string(label);
  w.id = ImGui::GetItemID();
  ImVec2 min = ImGui::GetItemRectMin();
  ImVec2 max = ImGui::GetItemRectMax();
  w.rect = {min.x, min.y, max.x, max.y};
  w.colour = colour_of(ImGui::GetStyleColorVec4(ImGuiCol_Text));
  return &w;
}

// Inside a horizontal row, every item after the first goes on the same line. With wrap on, it does
// so only if it fits: if the previous item ends at x 100, spacing is 8, the width is 50 and the
// right edge is 150, then 158 is past 150 and the item starts a new line. Outside a row, items
// stack.
void Ui::place(float width) {
  if (row_depth_ == 0) return;
  if (row_first_) {
    row_first_ = false;
    return;
  }
  float next_x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
  float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  if (!row_wrap_ || next_x + width <= right) ImGui::SameLine();
}

namespace {

// A panel across the window's width at `y`, anchored there by its top (0) or bottom (1) edge.
void begin_panel(std::string_view id, float y, float pivot_y) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Pivot 1 with y at the display height puts the panel's bottom edge on the screen's bottom edge.
  ImGui::SetNextWindowPos(ImVec2(0, y), ImGuiCond_Always, ImVec2(0, pivot_y));
  // The width is pinned to the display width by equal minimum and maximum constraints, while the
  // height may grow from 20 points.
  ImGui::SetNextWindowSizeConstraints(ImVec2(display.x, PANEL_MIN_HEIGHT),
                                      ImVec2(display.x, FLT_MAX));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 2));
  std::string name(id);
  ImGui::Begin(name.c_str(), nullptr, PANEL_FLAGS);
  // Begin has already taken these values for the window, so popping them here keeps them from
  // affecting the panel's content.
  ImGui::PopStyleVar(3);
}

}  // namespace

// The rect runs from the window's start cursor to the furthest point laid out, so it covers the
// body only when this is called after the body and before End.
void Ui::record_region(std::string_view id) {
  if (recorded_ == nullptr) return;
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  Widget& w = recorded_->emplace_back();
  w.kind = WidgetKind::Region;
  w.label = std::string(id);
  w.rect = {window->DC.CursorStartPos.x, window->DC.CursorStartPos.y, window->DC.CursorMaxPos.x,
            window->DC.CursorMaxPos.y};
}

void Ui::top_panel(std::string_view id, const std::function<void()>& body) {
  begin_panel(id, 0, 0);
  body();
  record_region(id);
  // The height is read after the body has run; the edge is drawn half a point above the panel's
  // bottom.
  panel_top_ = ImGui::GetWindowHeight();
  panel_edge(panel_top_ - 0.5f);
  ImGui::End();
}

void Ui::bottom_panel(std::string_view id, const std::function<void()>& body) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Anchored at its bottom edge, so the edge line goes at the display height minus the panel
  // height, plus half a point.
  begin_panel(id, display.y, 1);
  body();
  record_region(id);
  panel_bottom_ = ImGui::GetWindowHeight();
  panel_edge(display.y - panel_bottom_ + 0.5f);
  ImGui::End();
}

void Ui::central_panel(const std::function<void()>& body) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(0, panel_top_));
  // Clamped at zero when the panels overlap: a display of 100 with panels of 60 and 50 gives
  // height 0.
  ImGui::SetNextWindowSize(
      ImVec2(display.x, std::max(0.0f, display.y - panel_top_ - panel_bottom_)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("##central", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleVar(2);
  body();
  ImGui::End();
}

void Ui::vertical_scroll(const std::function<void()>& body) {
  // A size of 0,0 fills the space left in the current window; the region is recorded inside the
  // child before EndChild.
  ImGui::BeginChild("##scroll", ImVec2(0, 0), false, ImGuiWindowFlags_None);
  body();
  record_region("##scroll");
  ImGui::EndChild();
}

void Ui::label(std::string_view text, TextStyle style, std::optional<Colour> colour) {
  ImFont* font = style == TextStyle::Heading  ? frame_->heading_font()
                 : style == TextStyle::Strong ? frame_->strong_font()
                                              : nullptr;
  // The font is pushed before measuring, so place gets the width in the font the text is drawn
  // with.
  if (font) ImGui::PushFont(font);
  // Dimmed takes precedence over an explicit colour; the colour recorded is the one actually
  // drawn.
  ImVec4 c = style == TextStyle::Dimmed ? ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled)
             : colour                   ? vec_of(*colour)
                                        : ImGui::GetStyleColorVec4(ImGuiCol_Text);
  place(text_width(text));
  ImGui::PushStyleColor(ImGuiCol_Text, c);
  ImGui::TextUnformatted(text.data(), end_of(text));
  ImGui::PopStyleColor();
  if (Widget* w =
          record(style == TextStyle::Heading ? WidgetKind::Heading : WidgetKind::Label, text)) {
    w->colour = colour_of(c);
    w->style = style;
  }
  if (font) ImGui::PopFont();
}

void Ui::hover_text(std::string_view text, bool when_disabled) {
  // The text is attached to the last recorded widget whether or not it is hovered, so it must be
  // called right after the widget it describes.
  if (recorded_ != nullptr && !recorded_->empty()) recorded_->back().hover = std::string(text);
  ImGuiHoveredFlags flags = when_disabled ? ImGuiHoveredFlags_AllowWhenDisabled : 0;
  if (!ImGui::IsItemHovered(flags)) return;
  ImGui::BeginTooltip();
  // Wraps at 28 font sizes: a 13-point font wraps at 364.
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 28.0f);
  ImGui::TextUnformatted(text.data(), end_of(text));
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

bool Ui::button(std::string_view text, std::string_view id, ButtonLook look) {
  if (look.strong) ImGui::PushFont(frame_->strong_font());
  const ImGuiStyle& style = ImGui::GetStyle();
  // The width is at least min_width; otherwise it is the text plus padding on both sides.
  float width = std::max(look.min_width, text_width(text) + style.FramePadding.x * 2);
  place(width);
  if (look.selected) {
    ImGui::PushStyleColor(ImGuiCol_Button, style.Colors[ImGuiCol_ButtonActive]);
  }
  // The custom text drawing is inside the disabled block too, so it dims along with the button.
  ImGui::BeginDisabled(!look.enabled);
  // The text is drawn apart from the id, so that a value holding "##" shows whole.
  std::string label = "###" + std::string(id);
  bool clicked = ImGui::Button(label.c_str(), ImVec2(width, 0));
  ImVec2 min = ImGui::GetItemRectMin();
  ImVec2 max = ImGui::GetItemRectMax();
  ImVec2 pad = style.FramePadding;
  ImGui::RenderTextClippedEx(ImGui::GetWindowDrawList(), ImVec2(min.x + pad.x, min.y + pad.y),
                             ImVec2(max.x - pad.x, max.y - pad.y), text.data(), end_of(text),
                             nullptr, ImVec2(0.5f, 0.5f));
  ImGui::EndDisabled();
  if (look.selected) ImGui::PopStyleColor();
  if (Widget* w = record(WidgetKind::Button, text)) {
    w->enabled = look.enabled;
    w->selected = look.selected;
    w->style = look.strong ? TextStyle::Strong : TextStyle::Plain;
  }
  if (look.strong) ImGui::PopFont();
  // Disabled buttons never report a click.
  return clicked && look.enabled;
}

bool Ui::selectable(std::string_view text, bool selected, bool enabled) {
  ImVec2 size = ImGui::CalcTextSize(text.data(), end_of(text));
  place(size.x);
  std::string label(text);
  bool clicked =
      ImGui::Selectable(label.c_str(), selected, enabled ? 0 : ImGuiSelectableFlags_Disabled, size);
  if (Widget* w = record(WidgetKind::Selectable, text)) {
    // ImGui widens a selectable's box by half the item spacing on each side, so that neighbours
    // leave no gap to click into; the layout has the text's box.
    const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
    // This removes the half-spacing ImGui added: with a spacing of 7, x0 gains 3 and x1 loses 4.
    w->rect.x0 += IM_FLOOR(spacing.x / 2);
    w->rect.y0 += IM_FLOOR(spacing.y / 2);
    w->rect.x1 -= spacing.x - IM_FLOOR(spacing.x / 2);
    w->rect.y1 -= spacing.y - IM_FLOOR(spacing.y / 2);
    w->enabled = enabled;
    w->selected = selected;
  }
  return clicked && enabled;
}

bool Ui::checkbox(std::string_view id, bool& value) {
  // A checkbox whose "##" label shows nothing takes just its square box, one frame height wide;
  // the recorded label is the id.
  place(ImGui::GetFrameHeight());
  std::string label = "##" + std::string(id);
  bool changed = ImGui::Checkbox(label.c_str(), &value);
  if (Widget* w = record(WidgetKind::Checkbox, id)) w->selected = value;
  return changed;
}

bool Ui::radio(std::string_view text, bool selected) {
  // This width is the box, the inner spacing and the text, matching what RadioButton lays out.
  place(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + text_width(text));
  std::string label(text);
  bool clicked = ImGui::RadioButton(label.c_str(), selected);
  if (Widget* w = record(WidgetKind::Radio, text)) w->selected = selected;
  return clicked;
}

bool Ui::text_field(std::string_view id, std::string& text, float width) {
  place(width);
  std::string label = "##" + std::string(id);
  ImGui::SetNextItemWidth(width);
  bool changed = ImGui::InputText(label.c_str(), &text);
  // Text typed this frame also asks for its glyphs; recorded as selected while it is being edited.
  frame_->want_glyphs(text);
  if (Widget* w = record(WidgetKind::TextField, id)) {
    w->value = text;
    w->selected = ImGui::IsItemActive();
  }
  return changed;
}

void Ui::combo(std::string_view id, std::string_view shown, float width,
               const std::function<void()>& entries) {
  place(width);
  std::string label = "##" + std::string(id);
  std::string preview(shown);
  ImGui::SetNextItemWidth(width);
  // The entries run, and EndCombo is called, only when BeginCombo returned true.
  bool open = ImGui::BeginCombo(label.c_str(), preview.c_str());
  if (Widget* w = record(WidgetKind::Combo, id)) {
    w->value = preview;
    w->selected = open;
  }
  if (!open) return;
  entries();
  ImGui::EndCombo();
}

// Meant to be called from a combo's entries; the selected entry takes default focus, so keyboard
// navigation starts on it.
bool Ui::combo_entry(std::string_view text, bool selected) {
  std::string label(text);
  bool clicked = ImGui::Selectable(label.c_str(), selected);
  if (selected) ImGui::SetItemDefaultFocus();
  if (Widget* w = record(WidgetKind::ComboEntry, text)) w->selected = selected;
  return clicked;
}

void Ui::grid(std::string_view id, float column_gap, float row_gap,
              const std::function<void()>& body) {
  // The cells' padding spaces the rows; above the first row and below the last it would widen
  // the gaps around the grid, so the grid starts that much higher and ends that much earlier.
  const float pad = row_gap / 2;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float max_before = window->DC.CursorMaxPos.y;
  window->DC.CursorPos.y -= pad;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(column_gap / 2, pad));
  std::string name(id);
  if (ImGui::BeginTable(name.c_str(), 2, ImGuiTableFlags_SizingFixedFit)) {
    body();
    ImGui::EndTable();
    const float rows_end = ImGui::GetItemRectMax().y - pad;
    window->DC.CursorPos.y = rows_end + ImGui::GetStyle().ItemSpacing.y;
    // Without this, the trailing pad would count toward the window's content size.
    window->DC.CursorMaxPos.y = std::max(max_before, rows_end);
  } else {
    // When the table is not drawn, the cursor goes back to where it was.
    window->DC.CursorPos.y += pad;
  }
  ImGui::PopStyleVar();
}

void Ui::grid_cell(int column) {
  // Column 0 starts a new row, so cells must be given in order, 0 then 1, for each row.
  if (column == 0) ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(column);
  // Labels sit on the middle line of the editors beside them.
  ImGui::AlignTextToFramePadding();
}

void Ui::collapsing(std::string_view title, std::string_view id,
                    const std::function<void()>& body) {
  // Only the id after "###" forms the ImGui id, so the title can change without changing the
  // header's open state.
  std::string label = std::string(title) + "###" + std::string(id);
  bool open = ImGui::CollapsingHeader(label.c_str());
  if (Widget* w = record(WidgetKind::Header, title)) w->selected = open;
  if (!open) return;
  ImGui::Indent();
  body();
  ImGui::Unindent();
}

void Ui::horizontal(bool wrap, const std::function<void()>& body) {
  bool outer_wrap = row_wrap_;
  bool outer_first = row_first_;
  // The outer row's state is saved and restored, so rows can nest; the group makes a whole row one
  // item for the outer row's place.
  ++row_depth_;
  row_wrap_ = wrap;
  row_first_ = true;
  ImGui::BeginGroup();
  body();
  ImGui::EndGroup();
  --row_depth_;
  row_wrap_ = outer_wrap;
  row_first_ = outer_first;
}

void Ui::space(float points) {
  // The gap comes on top of the usual spacing between items: exactly `points` more.
  ImGui::Dummy(ImVec2(0.0f, points));
  if (Widget* w = record(WidgetKind::Gap, "")) w->value = std::to_string(points);
  // Dummy adds points plus the item spacing; taking one spacing back leaves a gap of the normal
  // spacing plus points. For example, 6 is recorded as "6.000000".
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y);
}

void Ui::separator() {
  // An item of its own height with the line across its middle, spaced like any other item.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pos = window->DC.CursorPos;
  // The box spans the window's full width from its position, not just the content region.
  const ImRect bb(ImVec2(window->Pos.x, pos.y),
                  ImVec2(window->Pos.x + window->Size.x, pos.y + SEPARATOR_HEIGHT));
  ImGui::ItemSize(ImVec2(0, SEPARATOR_HEIGHT));
  // When the item is clipped, no line is drawn, but the separator is still recorded.
  if (ImGui::ItemAdd(bb, 0)) {
    const float y = IM_FLOOR(pos.y + SEPARATOR_HEIGHT / 2);
    window->DrawList->AddLine(ImVec2(bb.Min.x, y), ImVec2(bb.Max.x, y),
                              ImGui::GetColorU32(ImGuiCol_Separator));
  }
  record(WidgetKind::Separator, "");
}

// The id is hashed from the view's bytes up to its end pointer.
void Ui::push_id(std::string_view id) { ImGui::PushID(id.data(), end_of(id)); }

void Ui::pop_id() { ImGui::PopID(); }

}  // namespace kzm4::gui
