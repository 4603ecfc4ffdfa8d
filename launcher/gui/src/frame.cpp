// The frame's ImGui context: fonts at the display's scale with glyphs from the system's fonts,
// the per-frame key events and their removal, and input dropped around a blocking call.
#include "kzm4/gui/frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <span>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <imstb_truetype.h>

#include "kzm4/gui/embedded_fonts.h"
#include "platform/fonts.h"
#include "platform/fs.h"

namespace kzm4::gui {

namespace {

constexpr float BODY_SIZE = 15.0f;
constexpr float HEADING_SIZE = 21.0f;
// Fonts of the system read at most per lookup, so that a Fonts folder of hundreds of files is
// not read whole for a glyph that none has.
constexpr std::size_t MAX_FONT_FILES = 12;

// What DejaVu Sans always provides: Latin, Greek, Cyrillic, punctuation, arrows (the reset
// button's "↺") and the replacement character.
const ImWchar BASE_RANGES[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x2000,
                               0x206F, 0x2190, 0x21FF, 0xFFFD, 0xFFFD, 0};

bool font_has(const unsigned char* data, int index, char32_t code_point) {
  stbtt_fontinfo info;
  int offset = stbtt_GetFontOffsetForIndex(data, index);
  if (offset < 0 || !stbtt_InitFont(&info, data, offset)) return false;
  return stbtt_FindGlyphIndex(&info, static_cast<int>(code_point)) != 0;
}

std::vector<ImWchar> ranges_of(std::vector<char32_t> code_points) {
  std::sort(code_points.begin(), code_points.end());
  std::vector<ImWchar> ranges;
  for (char32_t c : code_points) {
    if (!ranges.empty() && ranges.back() + 1 == c) {
      ranges.back() = c;
    } else {
      ranges.push_back(c);
      ranges.push_back(c);
    }
  }
  ranges.push_back(0);
  return ranges;
}

bool in_base_ranges(char32_t c) {
  for (const ImWchar* r = BASE_RANGES; r[0] != 0; r += 2) {
    if (c >= r[0] && c <= r[1]) return true;
  }
  return false;
}

}  // namespace

struct Frame::Fonts {
  std::vector<char32_t> dejavu_extra;  // outside the base ranges, but DejaVu has them
  struct Extra {
    std::string bytes;
    int index = 0;
    std::vector<char32_t> code_points;
    std::vector<ImWchar> ranges;
  };
  std::vector<Extra> extra;
  std::vector<ImWchar> dejavu_ranges;
};

Frame::Frame() : fonts_(std::make_unique<Fonts>()) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Nothing is stored between runs: launcher.json is the program's only state.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ui_.attach(this);
}

Frame::~Frame() { ImGui::DestroyContext(); }

void Frame::consume_key() {
  ImGuiIO& io = ImGui::GetIO();
  for (const KeyEvent& event : keys_) {
    if (!event.pressed || event.code < 0 || event.code >= IM_ARRAYSIZE(io.KeysDown)) continue;
    // A fresh press is what widgets look for; without it the key is up for them this frame.
    io.KeysDown[event.code] = false;
    io.KeysDownDuration[event.code] = -1.0f;
  }
  keys_.clear();
  io.ClearInputCharacters();
  ImGuiContext& g = *GImGui;
  for (int i = 0; i < static_cast<int>(ignored_.size()); ++i) {
    // A fresh press is ignored until the button is up again; a release must not finish the
    // click that the press began.
    if (io.MouseClicked[i]) ignored_[i] = true;
    if (io.MouseReleased[i] && g.ActiveId != 0 && g.ActiveIdSource == ImGuiInputSource_Mouse &&
        g.ActiveIdMouseButton == i) {
      ImGui::ClearActiveID();
    }
    io.MouseClicked[i] = io.MouseReleased[i] = io.MouseDoubleClicked[i] = false;
    io.MouseClickedCount[i] = 0;
    if (ignored_[i]) {
      io.MouseDown[i] = false;
      io.MouseDownDuration[i] = -1.0f;
    }
  }
  // The frame has already turned the wheel into scroll targets; they are dropped with it.
  if (io.MouseWheel != 0 || io.MouseWheelH != 0) {
    for (ImGuiWindow* window : g.Windows) window->ScrollTarget = ImVec2(FLT_MAX, FLT_MAX);
    io.MouseWheel = io.MouseWheelH = 0;
  }
  ImGui::NavMoveRequestCancel();
  g.NavActivateId = 0;
  g.NavActivateDownId = 0;
  g.NavActivatePressedId = 0;
  g.NavActivateInputId = 0;
  std::memset(io.NavInputs, 0, sizeof io.NavInputs);
  for (float& d : io.NavInputsDownDuration) d = -1.0f;
}

void Frame::run_blocking(const std::function<void()>& call) {
  dropping_ = true;
  call();
  if (drop_pending_input) drop_pending_input();
  dropping_ = false;
  keys_.clear();
  ImGui::GetIO().ClearInputCharacters();
  // A button pressed meanwhile may still be held when the window wakes; it counts again once
  // it has been seen up.
  ignored_.fill(true);
}

void Frame::want_glyphs(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    unsigned int c = 0;
    int n = ImTextCharFromUtf8(&c, p, end);
    p += n > 0 ? n : 1;
    if (c == 0 || in_base_ranges(c)) continue;
    if (covered_.insert(c).second) wanted_.push_back(c);
  }
}

bool Frame::fonts_outdated() const { return !wanted_.empty() || scale_ == 0; }

bool Frame::refresh_fonts(float scale) {
  if (!(scale > 0)) scale = 1.0f;
  if (wanted_.empty() && scale == scale_) return false;
  std::vector<char32_t> missing;
  for (char32_t c : wanted_) {
    if (font_has(embedded_font_regular().data(), 0, c)) {
      fonts_->dejavu_extra.push_back(c);
    } else {
      missing.push_back(c);
    }
  }
  wanted_.clear();
  // The glyphs DejaVu lacks come from the fonts the system has for them, first best first.
  if (!missing.empty()) {
    std::size_t tried = 0;
    for (const platform::FontFile& file : platform::system_fonts_for(missing)) {
      if (missing.empty() || tried++ == MAX_FONT_FILES) break;
      auto bytes = platform::read_file(file.path);
      if (!bytes) continue;
      const auto* data = reinterpret_cast<const unsigned char*>(bytes.value().data());
      Fonts::Extra extra;
      extra.index = file.index;
      std::erase_if(missing, [&](char32_t c) {
        if (!font_has(data, file.index, c)) return false;
        extra.code_points.push_back(c);
        return true;
      });
      if (extra.code_points.empty()) continue;
      auto same = std::find_if(fonts_->extra.begin(), fonts_->extra.end(), [&](const auto& e) {
        return e.index == extra.index && e.bytes == bytes.value();
      });
      if (same != fonts_->extra.end()) {
        same->code_points.insert(same->code_points.end(), extra.code_points.begin(),
                                 extra.code_points.end());
      } else {
        extra.bytes = std::move(bytes.value());
        fonts_->extra.push_back(std::move(extra));
      }
    }
  }
  scale_ = scale;
  build_fonts();
  return true;
}

void Frame::build_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  std::vector<char32_t> dejavu(fonts_->dejavu_extra);
  for (const ImWchar* r = BASE_RANGES; r[0] != 0; r += 2) {
    for (char32_t c = r[0]; c <= r[1]; ++c) dejavu.push_back(c);
  }
  fonts_->dejavu_ranges = ranges_of(std::move(dejavu));
  for (auto& extra : fonts_->extra) extra.ranges = ranges_of(extra.code_points);

  auto add = [&](std::span<const unsigned char> data, float size) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    // Rasterized at the display's pixels and shown at 1 / scale: sharp at 150% and 200%.
    ImFont* font = io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(data.data()),
                                                  static_cast<int>(data.size()), size * scale_,
                                                  &config, fonts_->dejavu_ranges.data());
    for (auto& extra : fonts_->extra) {
      ImFontConfig merge;
      merge.FontDataOwnedByAtlas = false;
      merge.MergeMode = true;
      merge.FontNo = extra.index;
      io.Fonts->AddFontFromMemoryTTF(extra.bytes.data(), static_cast<int>(extra.bytes.size()),
                                     size * scale_, &merge, extra.ranges.data());
    }
    return font;
  };
  body_ = add(embedded_font_regular(), BODY_SIZE);
  strong_ = add(embedded_font_bold(), BODY_SIZE);
  heading_ = add(embedded_font_regular(), HEADING_SIZE);
  io.Fonts->Build();
  io.FontDefault = body_;
  io.FontGlobalScale = 1.0f / scale_;
}

void Frame::begin_frame(Size points, float seconds) {
  if (scale_ == 0 || !wanted_.empty()) refresh_fonts(scale_ == 0 ? 1.0f : scale_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(points.width, points.height);
  io.DisplayFramebufferScale = ImVec2(scale_, scale_);
  io.DeltaTime = seconds > 0 ? seconds : 1.0f / 60.0f;
  for (std::size_t i = 0; i < reported_.size(); ++i) {
    if (!reported_[i]) ignored_[i] = false;
    io.MouseDown[i] = reported_[i] && !ignored_[i];
  }
  ImGui::NewFrame();
  ui_.begin_frame();
}

void Frame::end_frame() {
  ImGui::Render();
  keys_.clear();
}

bool WindowScale::follow(float scale) {
  if (scale == scale_) return false;
  scale_ = scale;
  set_min_size_(static_cast<int>(std::lround(min_points_.width * scale)),
                static_cast<int>(std::lround(min_points_.height * scale)));
  return true;
}

}  // namespace kzm4::gui
