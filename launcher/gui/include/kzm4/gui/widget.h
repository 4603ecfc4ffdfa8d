// What the Ui records of each widget it draws, for the headless frame that finds them by label.
#pragma once

#include <cstdint>
#include <string>

#include "kzm4/gui/ui.h"

namespace kzm4::gui {

enum class WidgetKind : std::uint8_t {
  Label,
  Heading,
  Button,
  Selectable,
  Checkbox,
  Radio,
  TextField,
  Combo,
  ComboEntry,
  Header,
  Separator,
  Gap,
  Region,  // the contents of a panel or of the scroll area, from their start to their end
};

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
};

struct Widget {
  WidgetKind kind = WidgetKind::Label;
  std::string label;
  std::uint32_t id = 0;
  Rect rect;  // the box it takes in the layout, in points
  bool enabled = true;
  bool selected = false;  // checked, chosen, drawn highlighted
  std::string hover;      // the hover text it shows, empty for none
  Colour colour;          // of its text
  TextStyle style = TextStyle::Plain;
  std::string value;  // a text field's text, a combo's shown label
};

}  // namespace kzm4::gui
