// The key names a binding may hold, the keys the game runtime keeps, and who else uses a key.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "kzm4/config.h"

namespace kzm4 {

struct ReservedKey {
  std::string_view key;
  std::string_view owner;  // worded to follow "also used by "
};

extern const std::array<std::string_view, 105> KEY_NAMES;
extern const std::array<ReservedKey, 4> RESERVED_KEYS;

// The runtime's part or the setting's label that also uses the key, for a binding of
// `setting_key`; none when nothing else does.
std::optional<std::string> key_owner(const Config& config, std::string_view setting_key,
                                     std::string_view key_name);

}  // namespace kzm4
