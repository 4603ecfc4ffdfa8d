// Setting lines typed as key=value, and the plain-text listing of all settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kzm4/config.h"
#include "kzm4/settings.h"
#include "platform/console.h"

namespace kzm4::console {

// Stores a valid key=value line in `config.game`. A refused value is explained on standard
// error; a line without '=' or naming no setting is refused silently.
bool apply_setting_line(Config& config, std::string_view line, platform::ConsoleStreams& io);

// The listing of all four groups, one line per setting, with help and choices when asked.
std::string settings_listing(const Config& config, bool with_help);
// Writes the listing to standard output in one write.
void print_settings(const Config& config, bool with_help, platform::ConsoleStreams& io);

// Greedy word wrap to 72 code points, each line indented by six spaces.
std::vector<std::string> wrap_text(std::string_view text);

std::vector<std::string_view> choice_values(const std::vector<Choice>& choices);

// The texts joined with ", ".
std::string join_list(const std::vector<std::string_view>& items);

}  // namespace kzm4::console
