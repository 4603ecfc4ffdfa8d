// The launcher configuration and its file launcher.json.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kzm4 {

struct Config {
  std::string lean_exe;
  std::string dev_exe;
  std::string data_root;
  bool use_dev = false;
  std::map<std::string, std::string> game;  // std::less<std::string> compares as unsigned bytes
  bool operator==(const Config&) const = default;
};

// The exact bytes of launcher.json for `config`.
std::string config_to_json(const Config& config);
// A Config document read by the strict rules; none when the text is not one.
std::optional<Config> config_from_json(std::string_view text);

// What one read of launcher.json gave.
struct LoadedConfig {
  Config config;          // the defaults when the file is missing or rejected
  bool rejected = false;  // the file exists but does not load
};
LoadedConfig read_config(std::string_view folder);
// Never fails: whatever is wrong with the file gives the default Config, without a word.
Config load_config(std::string_view folder);
// Reports nothing; a failed write leaves the old file as it was.
void save_config(std::string_view folder, const Config& config);
// The same save, telling a failed write by its system error text.
platform::Failure try_save_config(std::string_view folder, const Config& config);

}  // namespace kzm4
