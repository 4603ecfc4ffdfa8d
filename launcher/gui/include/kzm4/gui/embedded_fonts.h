// DejaVu Sans regular and bold, embedded in the program when it is built.
#pragma once

#include <span>

namespace kzm4::gui {

std::span<const unsigned char> embedded_font_regular();
std::span<const unsigned char> embedded_font_bold();

}  // namespace kzm4::gui
