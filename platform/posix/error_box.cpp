// A start-up failure on POSIX: standard error is where a user looks, so nothing more.
#include "platform/error_box.h"

namespace platform {

void show_error_if_unseen(std::string_view, std::string_view) {}

}  // namespace platform
