// launcher.json: the exact writer, the strict reader and the load and save around them.
#include "kzm4/config.h"

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "kzm4/text.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace kzm4 {

namespace {

constexpr std::string_view FILE_NAME = "launcher.json";

// Byte for byte, so that invalid UTF-8 held in memory comes back out unchanged.
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case 0x08:
        out += "\\b";
        break;
      case 0x09:
        out += "\\t";
        break;
      case 0x0A:
        out += "\\n";
        break;
      case 0x0C:
        out += "\\f";
        break;
      case 0x0D:
        out += "\\r";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += HEX[byte >> 4];
          out += HEX[byte & 0x0F];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// What the value now starting stands for.
enum class Slot { top, lean_exe, dev_exe, data_root, use_dev, game, game_value, ignored, none };

// The five members in declared order: their names in the object form, their places in the array.
constexpr std::array<std::pair<std::string_view, Slot>, 5> FIELDS = {{
    {"lean_exe", Slot::lean_exe},
    {"dev_exe", Slot::dev_exe},
    {"data_root", Slot::data_root},
    {"use_dev", Slot::use_dev},
    {"game", Slot::game},
}};

// Reads a Config document from parser events; an event that does not fit ends the parse.
// An ignored member's value is skipped by counting its nesting, never by recursion: the parser
// is iterative too, so a document nested a million deep costs a little memory and no stack.
class ConfigReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  Config take_config() { return std::move(config_); }

  // Null and numbers fit nowhere but in an ignored member.
  bool null() override { return ignorable_scalar(); }
  bool number_integer(number_integer_t) override { return ignorable_scalar(); }
  bool number_unsigned(number_unsigned_t) override { return ignorable_scalar(); }
  bool number_float(number_float_t, const string_t&) override { return ignorable_scalar(); }
  bool binary(binary_t&) override { return false; }

  bool boolean(bool value) override {
    if (skip_depth_ > 0) return true;
    switch (next_slot()) {
      case Slot::use_dev:
        config_.use_dev = value;
        return true;
      case Slot::ignored:
        return true;
      default:
        return false;
    }
  }

  bool string(string_t& value) override {
    if (skip_depth_ > 0) return true;
    switch (next_slot()) {
      case Slot::lean_exe:
        config_.lean_exe = std::move(value);
        return true;
      case Slot::dev_exe:
        config_.dev_exe = std::move(value);
        return true;
      case Slot::data_root:
        config_.data_root = std::move(value);
        return true;
      case Slot::game_value:
        // A repeated key keeps the later value.
        config_.game.insert_or_assign(std::move(game_key_), std::move(value));
        return true;
      case Slot::ignored:
        return true;
      default:
        return false;
    }
  }

  bool start_object(std::size_t) override {
    if (skip_depth_ > 0) return nest();
    switch (next_slot()) {
      case Slot::top:
        state_ = State::member_key;
        return true;
      case Slot::game:
        state_ = State::game_key;
        return true;
      case Slot::ignored:
        return nest();
      default:
        return false;
    }
  }

  bool start_array(std::size_t) override {
    if (skip_depth_ > 0) return nest();
    switch (next_slot()) {
      case Slot::top:
        state_ = State::element;
        array_form_ = true;
        return true;
      case Slot::ignored:
        return nest();
      default:
        return false;
    }
  }

  bool key(string_t& name) override {
    if (skip_depth_ > 0) return true;
    if (state_ == State::game_key) {
      game_key_ = std::move(name);
      state_ = State::game_value;
      return true;
    }
    if (state_ != State::member_key) return false;
    member_ = Slot::ignored;
    for (std::size_t i = 0; i < FIELDS.size(); ++i) {
      if (FIELDS[i].first != name) continue;
      if (seen_[i]) return false;
      seen_[i] = true;
      member_ = FIELDS[i].second;
    }
    state_ = State::member_value;
    return true;
  }

  bool end_object() override {
    if (skip_depth_ > 0) return unnest();
    if (state_ == State::game_key) {
      state_ = array_form_ ? State::element : State::member_key;
      return true;
    }
    if (state_ != State::member_key) return false;
    for (bool seen : seen_) {
      if (!seen) return false;
    }
    state_ = State::done;
    return true;
  }

  bool end_array() override {
    if (skip_depth_ > 0) return unnest();
    if (state_ != State::element || next_element_ != FIELDS.size()) return false;
    state_ = State::done;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class State { top, member_key, member_value, element, game_key, game_value, done };

  bool ignorable_scalar() { return skip_depth_ > 0 || next_slot() == Slot::ignored; }
  bool nest() {
    ++skip_depth_;
    return true;
  }
  bool unnest() {
    --skip_depth_;
    return true;
  }

  // The slot of the value now starting, with the state moved past a scalar in that slot;
  // a container that opens there sets the state for its inside.
  Slot next_slot() {
    switch (state_) {
      case State::top:
        state_ = State::done;
        return Slot::top;
      case State::member_value:
        state_ = State::member_key;
        return member_;
      case State::game_value:
        state_ = State::game_key;
        return Slot::game_value;
      case State::element:
        if (next_element_ == FIELDS.size()) return Slot::none;
        return FIELDS[next_element_++].second;
      default:
        return Slot::none;
    }
  }

  Config config_;
  State state_ = State::top;
  bool array_form_ = false;
  std::array<bool, FIELDS.size()> seen_{};
  Slot member_ = Slot::none;  // the slot of the member whose value comes next
  std::size_t next_element_ = 0;
  std::string game_key_;
  std::size_t skip_depth_ = 0;  // nesting inside an ignored member's value
};

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

}  // namespace

std::string config_to_json(const Config& config) {
  std::string out = "{\n  \"lean_exe\": ";
  append_json_string(out, config.lean_exe);
  out += ",\n  \"dev_exe\": ";
  append_json_string(out, config.dev_exe);
  out += ",\n  \"data_root\": ";
  append_json_string(out, config.data_root);
  out += ",\n  \"use_dev\": ";
  out += config.use_dev ? "true" : "false";
  out += ",\n  \"game\": ";
  if (config.game.empty()) {
    out += "{}";
  } else {
    out += '{';
    const char* separator = "\n    ";
    for (const auto& [key, value] : config.game) {
      out += separator;
      append_json_string(out, key);
      out += ": ";
      append_json_string(out, value);
      separator = ",\n    ";
    }
    out += "\n  }";
  }
  out += "\n}";
  return out;
}

std::optional<Config> config_from_json(std::string_view text) {
  // The parser would skip a byte-order mark silently and take a NUL byte for the end of the
  // input; neither belongs in a document (a NUL inside a string is written \u0000).
  if (text.starts_with(UTF8_BOM) || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  ConfigReader reader;
  const char* begin = text.data();
  if (!nlohmann::json::sax_parse(begin, begin + text.size(), &reader)) return std::nullopt;
  return reader.take_config();
}

namespace {

// The file's Config; none when it cannot be read or is not a Config document.
std::optional<Config> read_config_file(const std::string& path) {
  std::string text;
  if (auto bytes = platform::read_file(path); bytes.ok() && is_valid_utf8(bytes.value())) {
    text = std::move(bytes.value());
  }
  return config_from_json(text);
}

}  // namespace

LoadedConfig read_config(std::string_view folder) {
  const std::string path = platform::path_join(folder, FILE_NAME);
  if (!platform::path_exists(path)) return {};
  std::optional<Config> read = read_config_file(path);
  if (!read) return {.config = Config{}, .rejected = true};
  return {.config = std::move(*read)};
}

Config load_config(std::string_view folder) { return read_config(folder).config; }

platform::Failure try_save_config(std::string_view folder, const Config& config) {
  // The OS layer writes a temporary file and moves it over the old one, so a failed save
  // (missing folder, read-only file, full disk) leaves the old file whole.
  return platform::write_file(platform::path_join(folder, FILE_NAME), config_to_json(config));
}

void save_config(std::string_view folder, const Config& config) {
  (void)try_save_config(folder, config);
}

}  // namespace kzm4
