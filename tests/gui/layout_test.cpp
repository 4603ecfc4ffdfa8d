// The window's vertical measures: the gaps of the header, the footer and every tab, and the rows
// and columns of the settings grids, read from where the widgets were drawn.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <utility>

#include "gui_fixture.h"

namespace kzm4::gui::test {
namespace {

// The vertical extent of the rectangles added; it starts inverted, so the first add sets both top
// and bottom.
struct Span {
  float top = FLT_MAX, bottom = -FLT_MAX;
  void add(const Rect& r) {
    top = std::min(top, r.y0);
    bottom = std::max(bottom, r.y1);
  }
};

// Walks the widgets of one region (a panel or the scroll area) in drawing order. Every block
// names the gap above it: from the region's top for the first, else from the block before,
// beyond the toolkit's usual spacing between items (0: that spacing alone).
class Walk {
 public:
  // The widgets of a region lie after the preceding Region marker and before the region's own
  // marker, so next_ starts past the last other region and end_ is the region's own index.
  Walk(const std::vector<Widget>& widgets, std::string_view region) : widgets_(widgets) {
    std::size_t r = 0;
    while (r < widgets_.size() &&
           !(widgets_[r].kind == WidgetKind::Region && widgets_[r].label == region)) {
      if (widgets_[r].kind == WidgetKind::Region) next_ = r + 1;
      ++r;
    }
    // With no such region end_ stays 0, so every later take fails.
    if (r == widgets_.size()) {
      ADD_FAILURE() << "no region " << region;
      return;
    }
    region_ = widgets_[r].rect;
    end_ = r;
  }

  using Item = std::pair<WidgetKind, std::string_view>;
  // Takes the items in the given order and places the span of all of them, naming the block after
  // its first item's label.
  void block(float gap, std::initializer_list<Item> items) {
    Span span;
    for (const auto& [kind, label] : items) {
      const Widget* w = take(kind, label);
      // take has already reported the missing widget; the block is left unplaced, so last_ keeps
      // the previous block's bottom.
      if (w == nullptr) return;
      span.add(w->rect);
    }
    place(gap, span, items.begin()->second);
  }

  // The grid of `rows`: rows 9 apart, the editors 18 after the widest label.
  void grid(float gap, std::span<const Setting> rows) {
    // The index of each row's label; row i runs from its label up to the next row's label.
    std::vector<std::size_t> starts;
    for (const Setting& s : rows) {
      if (!take(WidgetKind::Label, s.label)) return;
      // take moved next_ just past the label, so the label's index is next_ - 1.
      starts.push_back(next_ - 1);
    }
    // The last row ends at the gap, header or region end that follows the grid.
    std::size_t last_end = next_;
    // The last row has no following label, so it ends at the first Gap or Header after it, or at
    // the region's end.
    while (last_end < end_ && widgets_[last_end].kind != WidgetKind::Gap &&
           widgets_[last_end].kind != WidgetKind::Header) {
      ++last_end;
    }
    next_ = last_end;
    // A closing entry, so that starts holds one more entry than there are rows.
    starts.push_back(last_end);
    Span whole;
    float widest = 0;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
      // The widest label is the rightmost label edge, the column every editor aligns to.
      widest = std::max(widest, widgets_[starts[i]].rect.x1);
    }
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
      SCOPED_TRACE(rows[i].label);
      Span row;
      // A row spans its label, its editors and any conflict text between it and the next label.
      for (std::size_t w = starts[i]; w < starts[i + 1]; ++w) row.add(widgets_[w].rect);
      if (i > 0) {
        // Rows are exactly 9 apart, measured directly and not beyond the item spacing.
        EXPECT_NEAR(row.top - whole.bottom, 9, 0.01) << "between the rows";
      }
      ASSERT_LT(starts[i] + 1, starts[i + 1]) << "no editor";
      // The first widget after the label is the row's editor: with the widest label ending at 140,
      // it must start at 158.
      EXPECT_NEAR(widgets_[starts[i] + 1].rect.x0 - widest, 18, 0.01) << "between the columns";
      // Only the vertical extent is gathered; the x values are zero.
      whole.add({0, row.top, 0, row.bottom});
    }
    place(gap, whole, rows.front().label);
  }

  // The gap below the last block, to the region's end.
  void end(float gap) {
    // Only Gap widgets may remain between the last block taken and the region's end.
    for (std::size_t i = next_; i < end_; ++i) {
      if (widgets_[i].kind != WidgetKind::Gap) ADD_FAILURE() << "left over: " << widgets_[i].label;
    }
    // With a gap of 4, the region's bottom must lie at the last block's bottom plus the item
    // spacing plus 4.
    EXPECT_NEAR(region_.y1 - last_, spacing() + gap, 0.01) << "below the last block";
  }

 private:
  static float spacing() { return ImGui::GetStyle().ItemSpacing.y; }

  // The search goes forward from next_ only, so blocks must be named in drawing order; widgets
  // skipped over are never reported.
  const Widget* take(WidgetKind kind, std::string_view label) {
    for (std::size_t i = next_; i < end_; ++i) {
      if (widgets_[i].kind == kind && widgets_[i].label == label) {
        next_ = i + 1;
        return &widgets_[i];
      }
    }
    ADD_FAILURE() << "no widget " << label;
    return nullptr;
  }

  // The first block is measured from the region's top without the item spacing; each later one
  // from the bottom of the block before, beyond it.
  void place(float gap, const Span& span, std::string_view name) {
    if (first_) {
      EXPECT_NEAR(span.top - region_.y0, gap, 0.01) << "above " << name;
    } else {
      EXPECT_NEAR(span.top - last_, spacing() + gap, 0.01) << "above " << name;
    }
    first_ = false;
    last_ = span.bottom;
  }

  // Held by reference, so the vector must outlive the Walk.
  const std::vector<Widget>& widgets_;
  std::size_t next_ = 0, end_ = 0;
  Rect region_;
  bool first_ = true;
  // The bottom of the last block placed.
  float last_ = 0;
};

using K = WidgetKind;

// Keeps only the rows on the asked side of the Advanced fold; the list is taken by value, so the
// caller's copy is untouched.
std::vector<Setting> rows_of(std::vector<Setting> group, bool advanced) {
  std::erase_if(group, [&](const Setting& s) { return s.advanced != advanced; });
  return group;
}

class LayoutTest : public GuiFixture {
 protected:
  // A monitor of 1920 x 1080, the size the Display tab's match button names.
  void SetUp() override { start_with_everything(Size{1920, 1080}); }
  Walk walk(std::string_view region) { return Walk(h.widgets(), region); }
  void open_advanced() {
    click(K::Header, "Advanced");
    // A selected header is an open fold.
    ASSERT_TRUE(find(K::Header, "Advanced")->selected);
  }
};

TEST_F(LayoutTest, HeaderAndFooter) {
  for (bool ready : {true, false}) {
    SCOPED_TRACE(ready ? "ready" : "no build");
    // Pointing the data folder at a missing path turns the status into the no-build text; the
    // ready pass runs first, while the detected build still stands.
    if (!ready) app->config.data_root = dir / "nowhere";
    frames(2);
    // A fresh Walk on every pass, since the widgets change with each frame.
    Walk top = walk("##top");
    top.block(6, {{K::Heading, "Kazmora 4"}});
    if (ready) {
      top.block(0, {{K::Label, "Ready - kzm4retail.exe"}});
    } else {
      top.block(
          0, {{K::Label,
               "No build here yet. Run compiler.exe with your own USA / Europe Rev 1 ISO first."}});
    }
    top.block(8, {{K::Selectable, "Display"},
                  {K::Selectable, "Graphics"},
                  {K::Selectable, "Input"},
                  {K::Selectable, "Debug"},
                  {K::Selectable, "Paths"}});
    top.end(6);
  }
  Walk bottom = walk("##bottom");
  bottom.block(8, {{K::Button, "Launch"}, {K::Button, "Save"}, {K::Button, "Reset to defaults"}});
  bottom.end(8);
  // Saving adds a status line below the buttons, 2 beyond the item spacing.
  click(K::Button, "Save");
  Walk with_status = walk("##bottom");
  with_status.block(8,
                    {{K::Button, "Launch"}, {K::Button, "Save"}, {K::Button, "Reset to defaults"}});
  with_status.block(2, {{K::Label, "Settings saved."}});
  with_status.end(8);
}

TEST_F(LayoutTest, DisplayTab) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "Advanced open" : "Advanced closed");
    // The closed pass runs first, because the fold stays open once opened.
    if (open) open_advanced();
    Walk body = walk("##scroll");
    body.grid(4, rows_of(display_settings(), false));
    body.block(10, {{K::Header, "Advanced"}});
    // The advanced rows follow the header directly, with a gap of 0.
    if (open) body.grid(0, rows_of(display_settings(), true));
    body.block(10, {{K::Button, "Match my display (1920 x 1080)"}});
    body.end(4);
  }
}

TEST_F(LayoutTest, GraphicsTab) {
  show(Tab::Graphics);
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "Advanced open" : "Advanced closed");
    if (open) open_advanced();
    Walk body = walk("##scroll");
    body.block(4, {{K::Label, "Preset"},
                   {K::Selectable, "Performance"},
                   {K::Selectable, "Balanced"},
                   {K::Selectable, "Quality"},
                   {K::Selectable, "Custom"}});
    body.grid(10, rows_of(graphics_settings(), false));
    body.block(10, {{K::Header, "Advanced"}});
    if (open) body.grid(0, rows_of(graphics_settings(), true));
    body.block(8, {{K::Label,
                    "Internal resolution and the per-axis render scales only take effect after "
                    "the game is restarted."}});
    body.end(4);
  }
}

TEST_F(LayoutTest, InputTab) {
  show(Tab::Input);
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "Advanced open" : "Advanced closed");
    if (open) open_advanced();
    Walk body = walk("##scroll");
    body.grid(4, rows_of(input_settings(), false));
    body.block(10, {{K::Header, "Advanced"}});
    if (open) body.grid(0, rows_of(input_settings(), true));
    body.end(4);
  }
}

TEST_F(LayoutTest, DebugTab) {
  show(Tab::Debug);
  for (bool dev : {false, true}) {
    SCOPED_TRACE(dev ? "developer build" : "play build");
    app->config.use_dev = dev;
    // Conflicts add a text to their rows.
    app->config.game["bind_kzm4_mark"] = "F3";
    frames(2);
    Walk body = walk("##scroll");
    if (!dev) {
      body.block(4, {{K::Label,
                      "These only take effect with the Developer build selected on the Paths "
                      "tab."}});
    }
    // Below the play-build note the grid lies 8 beyond the spacing; without the note it starts 4
    // from the region's top.
    body.grid(dev ? 4 : 8, debug_settings());
    body.end(4);
  }
}

TEST_F(LayoutTest, PathsTab) {
  show(Tab::Paths);
  for (bool dev : {true, false}) {
    SCOPED_TRACE(dev ? "with a developer build" : "without");
    // The pass with a developer build runs first, since clearing dev_exe removes that block.
    if (!dev) app->config.dev_exe.clear();
    frames(2);
    Walk body = walk("##scroll");
    body.block(4, {{K::Label, "Game executable"}});
    body.block(0, {{K::TextField, "lean_exe"}, {K::Button, "Browse..."}});
    body.block(6, {{K::Label, "Game data folder (holds default.xex and the .afs files)"}});
    body.block(0, {{K::TextField, "data_root"}, {K::Button, "Browse..."}});
    if (dev) {
      body.block(12, {{K::Separator, ""}});
      body.block(0, {{K::Label, "A developer build was also found:"}});
      body.block(0, {{K::Label, "Developer executable"}});
      body.block(0, {{K::TextField, "dev_exe"}, {K::Button, "Browse..."}});
      body.block(0, {{K::Radio, "Play build (recommended)"}});
      body.block(0, {{K::Radio, "Developer build (diagnostics)"}});
      ASSERT_NE(find(K::Separator, ""), nullptr);
      // The separator itself is 6 tall, inside the 12 measured above it.
      EXPECT_FLOAT_EQ(find(K::Separator, "")->rect.height(), 6);
    }
    body.block(12, {{K::Button, "Re-detect"}});
    body.end(4);
  }
}

}  // namespace
}  // namespace kzm4::gui::test
