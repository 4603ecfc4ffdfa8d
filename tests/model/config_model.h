// A second reader of launcher.json, written from the file's rules alone, to check the real one.
#pragma once

#include <optional>
#include <string_view>

#include "kzm4/config.h"

namespace kzm4::model {

// The Config that `text` holds by the file's reading rules, or none when it is no Config
// document. It shares no code with the reader under test: its own JSON parser, its own UTF-8
// check, members seen one by one (a DOM would merge repeated ones before anyone could look).
std::optional<Config> read_config_document(std::string_view text);

}  // namespace kzm4::model
