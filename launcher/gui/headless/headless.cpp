// The frame without a window, for tests and benchmarks: frames, mouse and keys by hand.
#include "kzm4/gui/headless.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstring>
#include <map>

namespace kzm4::gui {

// The widget record is attached before any frame, so the first step already fills widgets_. The
// fonts are built here at `scale`, so begin_frame finds an atlas and does not rebuild it at scale
// 1.
Headless::Headless(Size points, float scale) : points_(points) {
  frame_.ui().record_widgets_into(&widgets_);
  frame_.refresh_fonts(scale);
  // (-1, -1) keeps the pointer off every widget until move_mouse places it, so nothing starts out
  // hovered.
  ImGui::GetIO().MousePos = ImVec2(-1, -1);
  // The window's backend maps the toolkit's keys to GLFW's codes; the same map here lets an
  // injected key reach the widgets as a real one does.
  ImGuiIO& io = ImGui::GetIO();
  struct Map {
    ImGuiKey_ key;
    int code;
  };
  static constexpr Map MAP[] = {
      {ImGuiKey_Tab, GLFW_KEY_TAB},
      {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},
      {ImGuiKey_RightArrow, GLFW_KEY_RIGHT},
      {ImGuiKey_UpArrow, GLFW_KEY_UP},
      {ImGuiKey_DownArrow, GLFW_KEY_DOWN},
      {ImGuiKey_PageUp, GLFW_KEY_PAGE_UP},
      {ImGuiKey_PageDown, GLFW_KEY_PAGE_DOWN},
      {ImGuiKey_Home, GLFW_KEY_HOME},
      {ImGuiKey_End, GLFW_KEY_END},
      {ImGuiKey_Insert, GLFW_KEY_INSERT},
      {ImGuiKey_Delete, GLFW_KEY_DELETE},
      {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
      {ImGuiKey_Space, GLFW_KEY_SPACE},
      {ImGuiKey_Enter, GLFW_KEY_ENTER},
      {ImGuiKey_Escape, GLFW_KEY_ESCAPE},
      {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER},
      {ImGuiKey_A, GLFW_KEY_A},
      {ImGuiKey_C, GLFW_KEY_C},
      {ImGuiKey_V, GLFW_KEY_V},
      {ImGuiKey_X, GLFW_KEY_X},
      {ImGuiKey_Y, GLFW_KEY_Y},
      {ImGuiKey_Z, GLFW_KEY_Z},
  };
  // Only these keys reach the toolkit by role. key() still sets KeysDown for any code inside the
  // array, whether mapped or not.
  for (const Map& m : MAP) io.KeyMap[m.key] = m.code;
}

void Headless::step(App& app, int count) {
  for (int i = 0; i < count; ++i) {
    // The buttons are reported before begin_frame, which turns them into the toolkit's mouse
    // state. A fixed 1/60 s step makes each frame's timing independent of wall-clock time.
    frame_.report_buttons(buttons_);
    frame_.begin_frame(points_, 1.0f / 60.0f);
    app.update(frame_);
    frame_.end_frame();
  }
}

// The search runs through the last frame's record in drawing order and the first match wins;
// duplicate labels need find_all with an index.
const Widget* Headless::find(WidgetKind kind, std::string_view label) const {
  for (const Widget& w : widgets()) {
    if (w.kind == kind && w.label == label) return &w;
  }
  return nullptr;
}

std::vector<Widget> Headless::find_all(WidgetKind kind, std::string_view label) const {
  std::vector<Widget> found;
  for (const Widget& w : widgets()) {
    if (w.kind == kind && w.label == label) found.push_back(w);
  }
  return found;
}

void Headless::move_mouse(float x, float y) { ImGui::GetIO().MousePos = ImVec2(x, y); }

void Headless::click_at(App& app, float x, float y) {
  // Each phase gets its own frame: first the hover, then the press, then the release that clicks.
  // The two final frames let the click's effects be drawn.
  move_mouse(x, y);
  step(app);
  mouse_button(0, true);
  step(app);
  mouse_button(0, false);
  step(app, 2);
}

bool Headless::click(App& app, WidgetKind kind, std::string_view label, int nth) {
  auto all = find_all(kind, label);
  // An nth past the last match returns false without stepping a frame.
  if (nth >= static_cast<int>(all.size())) return false;
  const Rect& r = all[nth].rect;
  // The centre of the rectangle: for example, (10,20)-(110,40) gives (60,30).
  click_at(app, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
  return true;
}

void Headless::key(const KeyEvent& event, char32_t typed) {
  // Input injected during a blocking call is discarded, as the window discards its own.
  if (frame_.dropping_input()) return;
  ImGuiIO& io = ImGui::GetIO();
  // A code outside KeysDown, such as -1 for a key without one, is still queued as a frame key
  // event.
  if (event.code >= 0 && event.code < IM_ARRAYSIZE(io.KeysDown)) {
    io.KeysDown[event.code] = event.pressed;
  }
  frame_.add_key_event(event);
  // The character is typed only on the press, so a release types nothing.
  if (typed != 0 && event.pressed) io.AddInputCharacter(typed);
}

void Headless::type(std::string_view text) {
  if (frame_.dropping_input()) return;
  ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
}

std::string Headless::drawn_hover_glyphs() const {
  ImDrawData* data = ImGui::GetDrawData();
  if (data == nullptr) return {};
  // A glyph is a quad whose corners carry the glyph's corners in the font atlas.
  std::map<std::array<float, 4>, unsigned int> glyphs;
  // Every visible glyph of every font is indexed by its atlas UV rectangle, which leads back to
  // its code point.
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    for (const ImFontGlyph& g : font->Glyphs) {
      if (g.Visible) glyphs.emplace(std::array<float, 4>{g.U0, g.V0, g.U1, g.V1}, g.Codepoint);
    }
  }
  std::string text;
  for (int i = 0; i < data->CmdListsCount; ++i) {
    const ImDrawList* list = data->CmdLists[i];
    // Only the draw lists of tooltip windows are read; they are recognised by their owner name
    // prefix.
    if (list->_OwnerName == nullptr || std::strncmp(list->_OwnerName, "##Tooltip_", 10) != 0) {
      continue;
    }
    const ImVector<ImDrawVert>& v = list->VtxBuffer;
    // Four consecutive vertices form a glyph when the first and third match a glyph's UV corners
    // and the second and fourth share the right and left U. A match skips the quad's other three
    // vertices.
    for (int k = 0; k + 3 < v.Size; ++k) {
      auto found = glyphs.find({v[k].uv.x, v[k].uv.y, v[k + 2].uv.x, v[k + 2].uv.y});
      if (found == glyphs.end() || v[k + 1].uv.x != v[k + 2].uv.x || v[k + 3].uv.x != v[k].uv.x) {
        continue;
      }
      char utf8[5];
      text += ImTextCharToUtf8(utf8, found->second);
      k += 3;
    }
  }
  return text;
}

std::uint64_t Headless::draw_digest() const {
  // FNV-1a over every vertex, index and command of the frame.
  std::uint64_t h = 1469598103934665603ull;
  // Each byte is XORed in and then multiplied, so order counts: the same bytes in another order
  // give another digest.
  auto mix = [&](const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  ImDrawData* data = ImGui::GetDrawData();
  // Without draw data, the digest is the unchanged start value.
  if (data == nullptr) return h;
  for (int i = 0; i < data->CmdListsCount; ++i) {
    const ImDrawList* list = data->CmdLists[i];
    mix(list->VtxBuffer.Data, list->VtxBuffer.Size * sizeof(ImDrawVert));
    mix(list->IdxBuffer.Data, list->IdxBuffer.Size * sizeof(ImDrawIdx));
    // Of each command, only its clip rectangle and element count enter the digest.
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      mix(&cmd.ClipRect, sizeof cmd.ClipRect);
      mix(&cmd.ElemCount, sizeof cmd.ElemCount);
    }
  }
  return h;
}

}  // namespace kzm4::gui
