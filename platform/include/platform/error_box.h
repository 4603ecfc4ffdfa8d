// A start-up failure shown to a user who has no console.
#pragma once

#include <string_view>

namespace platform {

// On Windows, when the process has no valid standard error (a windowed program started from
// Explorer), shows `text` in a message box titled `title`; elsewhere does nothing.
void show_error_if_unseen(std::string_view title, std::string_view text);

}  // namespace platform
