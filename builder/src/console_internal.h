// The console's progress line as a text of its own, for the tests that check its bytes.
#pragma once

#include <string>
#include <string_view>

namespace kzm4::builder {

// The line a report writes for a message: "\r{:>3}%  {:<100}" with the cut message.
std::string progress_line(std::string_view message, float fraction);

}  // namespace kzm4::builder
