// The model reader of launcher.json: RFC 8259 text parsed by hand, then the Config rules on top.
#include "config_model.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace kzm4::model {
namespace {

// The five members in their declared order, which is also the order of the array form.
enum Field { LEAN_EXE, DEV_EXE, DATA_ROOT, USE_DEV, GAME, FIELD_COUNT, OTHER = FIELD_COUNT };

Field field_named(std::string_view name) {
  constexpr std::string_view NAMES[FIELD_COUNT] = {"lean_exe", "dev_exe", "data_root", "use_dev",
                                                   "game"};
  for (int f = 0; f < FIELD_COUNT; ++f) {
    if (NAMES[f] == name) return Field(f);
  }
  return OTHER;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<Config> document() {
    Config config;
    skip_space();
    const bool read = peek('{') ? object_form(config) : peek('[') && array_form(config);
    skip_space();
    if (!read || pos_ != text_.size()) return std::nullopt;
    return config;
  }

 private:
  unsigned byte(std::size_t at) const { return static_cast<unsigned char>(text_[at]); }
  bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  bool peek_digit() const {
    return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9';
  }
  bool eat(char c) {
    if (!peek(c)) return false;
    ++pos_;
    return true;
  }
  bool eat_word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  // JSON's four white-space characters and nothing else: no form feed, no U+00A0.
  void skip_space() {
    while (eat(' ') || eat('\t') || eat('\n') || eat('\r')) {
    }
  }

  // Object form: the five members once each in any order; any other member is skipped.
  bool object_form(Config& config) {
    eat('{');
    bool seen[FIELD_COUNT] = {};
    skip_space();
    if (!eat('}')) {
      do {
        std::string name;
        if (!member_name(name)) return false;
        const Field field = field_named(name);
        if (field == OTHER) {
          if (!skip_value()) return false;
        } else {
          if (seen[field]) return false;
          seen[field] = true;
          if (!field_value(field, config)) return false;
        }
        skip_space();
      } while (eat(','));
      if (!eat('}')) return false;
    }
    for (bool s : seen) {
      if (!s) return false;
    }
    return true;
  }

  // Array form: exactly the five values in declared order.
  bool array_form(Config& config) {
    eat('[');
    for (int field = 0; field < FIELD_COUNT; ++field) {
      if (field > 0) {
        skip_space();
        if (!eat(',')) return false;
      }
      if (!field_value(Field(field), config)) return false;
    }
    skip_space();
    return eat(']');
  }

  // A member's value must have its exact type: nothing converts.
  bool field_value(Field field, Config& config) {
    skip_space();
    switch (field) {
      case LEAN_EXE:
        return string(config.lean_exe);
      case DEV_EXE:
        return string(config.dev_exe);
      case DATA_ROOT:
        return string(config.data_root);
      case USE_DEV:
        if (eat_word("true")) {
          config.use_dev = true;
          return true;
        }
        return eat_word("false");  // the default Config has it off
      case GAME:
        return game_map(config.game);
      default:
        return false;
    }
  }

  // An object of strings; a key given twice keeps its later value.
  bool game_map(std::map<std::string, std::string>& game) {
    if (!eat('{')) return false;
    skip_space();
    if (eat('}')) return true;
    do {
      std::string key;
      std::string value;
      if (!member_name(key)) return false;
      skip_space();
      if (!string(value)) return false;
      game[std::move(key)] = std::move(value);
      skip_space();
    } while (eat(','));
    return eat('}');
  }

  // A name and its colon.
  bool member_name(std::string& name) {
    skip_space();
    if (!string(name)) return false;
    skip_space();
    return eat(':');
  }

  // Any JSON value, nested as deep as it goes, without recursion.
  bool skip_value() {
    std::vector<char> closers;  // of the containers around the current value, innermost last
    std::string ignored;
    for (;;) {
      skip_space();
      if (eat('{')) {
        skip_space();
        if (!eat('}')) {
          closers.push_back('}');
          if (!member_name(ignored)) return false;
          continue;
        }
      } else if (eat('[')) {
        skip_space();
        if (!eat(']')) {
          closers.push_back(']');
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // A value ended: close what ends with it, then go on to the next element or member.
      for (;;) {
        if (closers.empty()) return true;
        skip_space();
        if (eat(closers.back())) {
          closers.pop_back();
          continue;
        }
        if (!eat(',')) return false;
        if (closers.back() == '}' && !member_name(ignored)) return false;
        break;
      }
    }
  }

  bool scalar() {
    std::string ignored;
    if (peek('"')) return string(ignored);
    if (peek('-') || peek_digit()) return number();
    return eat_word("true") || eat_word("false") || eat_word("null");
  }

  bool digits() {
    if (!peek_digit()) return false;
    while (peek_digit()) ++pos_;
    return true;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool number() {
    const std::size_t start = pos_;
    eat('-');
    if (!eat('0') && !digits()) return false;
    if (eat('.') && !digits()) return false;
    if (eat('e') || eat('E')) {
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    // Numbers are read as doubles, and one beyond their range is refused wherever it stands,
    // an ignored member too: RFC 8259 lets a reader limit the range it accepts.
    const std::string token(text_.substr(start, pos_ - start));
    return std::isfinite(std::strtod(token.c_str(), nullptr));
  }

  bool string(std::string& out) {
    if (!eat('"')) return false;
    out.clear();
    for (;;) {
      if (pos_ == text_.size()) return false;
      const unsigned b = byte(pos_);
      if (b == '"') {
        ++pos_;
        return true;
      }
      if (b < 0x20) return false;  // a raw control character, NUL too
      if (b == '\\') {
        ++pos_;
        if (!escape(out)) return false;
        continue;
      }
      const std::size_t length = b < 0x80 ? 1 : utf8_length();
      if (length == 0) return false;
      out.append(text_.substr(pos_, length));
      pos_ += length;
    }
  }

  bool escape(std::string& out) {
    if (pos_ == text_.size()) return false;
    const char c = text_[pos_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::uint32_t unit = 0;
    if (!hex4(unit) || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      std::uint32_t low = 0;
      if (!eat_word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, unit);
    return true;
  }

  bool hex4(std::uint32_t& value) {
    for (int i = 0; i < 4; ++i, ++pos_) {
      if (pos_ == text_.size()) return false;
      const char c = text_[pos_];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= std::uint32_t(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= std::uint32_t(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= std::uint32_t(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // The length of the well-formed sequence at the position by RFC 3629's table, or 0.
  std::size_t utf8_length() const {
    const auto in = [&](std::size_t i, unsigned low, unsigned high) {
      return pos_ + i < text_.size() && byte(pos_ + i) >= low && byte(pos_ + i) <= high;
    };
    const auto tail = [&](std::size_t from, std::size_t length) {
      for (std::size_t i = from; i < length; ++i) {
        if (!in(i, 0x80, 0xBF)) return std::size_t{0};
      }
      return length;
    };
    const unsigned lead = byte(pos_);
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1, 2);
    if (lead == 0xE0) return in(1, 0xA0, 0xBF) ? tail(2, 3) : 0;
    if (lead == 0xED) return in(1, 0x80, 0x9F) ? tail(2, 3) : 0;
    if (lead >= 0xE1 && lead <= 0xEF) return tail(1, 3);
    if (lead == 0xF0) return in(1, 0x90, 0xBF) ? tail(2, 4) : 0;
    if (lead >= 0xF1 && lead <= 0xF3) return tail(1, 4);
    if (lead == 0xF4) return in(1, 0x80, 0x8F) ? tail(2, 4) : 0;
    return 0;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<Config> read_config_document(std::string_view text) {
  return Parser(text).document();
}

}  // namespace kzm4::model
