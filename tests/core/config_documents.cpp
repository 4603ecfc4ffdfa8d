// Random Configs, and launcher.json documents that keep every rule of the file but at most one.
#include "config_documents.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace kzm4::test {

// Draws the text that characters() later walks one character at a time, so each table piece has to
// be complete UTF-8 on its own; a raw byte below 0x20 is always a whole one-byte character.
std::string random_utf8(Random& rng) {
  static const char* const PIECES[] = {"a",
                                       "Z",
                                       "0",
                                       " ",
                                       "\\",
                                       "\"",
                                       "/",
                                       "\x7F",
                                       "\t",
                                       "\n",
                                       "\r",
                                       "\b",
                                       "\f",
                                       "\xC3\xA9",
                                       "\xD0\x96",
                                       "\xE6\xBC\xA2",
                                       "\xEF\xBB\xBF",
                                       "\xF0\x9F\x8E\xAE",
                                       "C:\\Games\\",
                                       "\\u0041"};
  std::string text;
  // below(12) gives 0 to 11 pieces, so an empty string comes up about once in twelve calls.
  const std::size_t length = rng.below(12);
  for (std::size_t i = 0; i < length; ++i) {
    if (rng.one_in(5)) {
      text += static_cast<char>(rng.below(0x20));  // NUL included
    } else {
      text += rng.pick(PIECES);
    }
  }
  return text;
}

// Fields are drawn in a fixed order from one stream, so a fixed seed always gives the same Config;
// reordering these lines changes every case the seeded tests produce.
Config random_config(Random& rng) {
  Config c;
  c.lean_exe = random_utf8(rng);
  c.dev_exe = random_utf8(rng);
  c.data_root = random_utf8(rng);
  c.use_dev = rng.one_in(2);
  // below(6) gives 0 to 5 insertions; a repeated random key overwrites the earlier value in the
  // map, so game can hold fewer entries than were drawn.
  const std::size_t entries = rng.below(6);
  for (std::size_t i = 0; i < entries; ++i) c.game[random_utf8(rng)] = random_utf8(rng);
  return c;
}

// The enum value indexes the table directly, so names must follow the enum's order; the
// static_assert makes a rule added without a name fail to compile.
const char* break_name(Break b) {
  static const char* const NAMES[] = {
      "none",           "duplicate member", "missing member",  "wrong type",
      "use_dev number", "array length",     "byte-order mark", "space before",
      "text after",     "bad escape",       "lone surrogate",  "raw control character",
      "NUL byte",       "bad UTF-8",        "trailing comma",  "comment",
      "bad number",     "bad nesting",      "cut short"};
  static_assert(std::size(NAMES) == static_cast<std::size_t>(Break::count));
  return NAMES[static_cast<std::size_t>(b)];
}

namespace {

using namespace std::string_literals;

// Indexes 0 to 4 match the field numbers in field_value and the element positions of the array
// form; USE_DEV and GAME name the two fields that are not strings.
constexpr std::string_view FIELD_NAMES[] = {"lean_exe", "dev_exe", "data_root", "use_dev", "game"};
constexpr std::size_t USE_DEV = 3;
constexpr std::size_t GAME = 4;

// Names no member of the five has, also after decoding; nested objects may use the five.
const std::string IGNORED_NAMES[] = {
    "version", "Game",  "LEAN_EXE",  "lean_exe ", " game",          "x", "", "use_dev\0"s,
    "gam",     "games", "data-root", "\xC3\xA9",  "dev_exe\xC2\xA0"};
// Names for members of nested objects inside an ignored value; the field names may appear here
// because only the top-level object's names are matched.
const std::string NESTED_NAMES[] = {"game", "lean_exe", "use_dev", "k", "", "\xE6\xBC\xA2"};
// Known game keys, drawn half the time so that realistic keys appear next to random text.
const char* const GAME_KEYS[] = {"fullscreen", "aspect_ratio", "resolution_scale", "present_effect",
                                 "bind_kzm4_debug"};

// Valid JSON numbers for ignored members; a document carrying any of them still counts as valid,
// including integers beyond 64 bits and values too small for a double.
const char* const NUMBERS[] = {"0",
                               "-0",
                               "1",
                               "-1",
                               "42",
                               "-42",
                               "1.5",
                               "-1.5e3",
                               "1E+2",
                               "2e-2",
                               "0.000001",
                               "9223372036854775807",
                               "-9223372036854775808",
                               "-9223372036854775809",
                               "18446744073709551615",
                               "18446744073709551616",
                               "1e308",
                               "-1.7976931348623157e308",
                               "1e-400",
                               "4.9e-324"};
// Drawn only at a bad_number site: forms the JSON grammar lacks, plus exponents too large for a
// double.
const char* const BAD_NUMBERS[] = {
    "01",   "-01", "1.",    ".5",     "-",        "+1",   "1e",  "1e+", "1.5.2",    "--1",
    "0x10", "NaN", "1e999", "-1e999", "Infinity", "True", "nul", "tru", "undefined"};
// Each one replaces a whole container value at a bad_nesting site.
const char* const BAD_NESTINGS[] = {"[1, 2",      "[1}",  "{\"a\": 1]", "{\"a\" 1}",    "{1: 2}",
                                    "{\"a\":}",   "[,1]", "[1,,2]",     "{\"a\": 1,,}", "[[]",
                                    "{\"a\": {}", "[}",   "{]"};
// Inserted raw between the characters of a string, so the reader meets a backslash sequence JSON
// does not define.
const char* const BAD_ESCAPES[] = {"\\x41", "\\'", "\\U0041", "\\u12x", "\\u00g0",
                                   "\\a",   "\\0", "\\ ",     "\\\n",   "\\v"};
const char* const LONE_SURROGATES[] = {"\\ud83d",        "\\uDBFF",        "\\ude00", "\\uDC00",
                                       "\\ud83d\\ud83d", "\\ud83d\\u0041", "\\ud800x"};
// Byte runs that are not valid UTF-8, put raw inside a string at a bad_utf8 site.
const char* const BAD_UTF8[] = {"\xC3",
                                "\xC3(",
                                "\xC0\xAF",
                                "\xE0\x80\xAF",
                                "\xED\xA0\x80",
                                "\xED\xBF\xBF",
                                "\xF4\x90\x80\x80",
                                "\xF8\x88\x80\x80\x80",
                                "\xFF",
                                "\xFE",
                                "\x80",
                                "\xBF",
                                "\xE2\x82",
                                "\xF0\x9F\x8E"};
// Every JSON type but a string, for the three path fields under wrong_type.
const char* const PATH_WRONG[] = {"null",  "0",  "-1",      "1.5", "true",
                                  "false", "[]", "[\"a\"]", "{}",  "{\"a\": \"b\"}"};
// Non-bool values for use_dev that are not plain numbers; numbers belong to the separate
// use_dev_number rule.
const char* const USE_DEV_WRONG[] = {"null", "\"true\"", "\"false\"", "\"\"",
                                     "[]",   "[true]",   "{}",        "{\"use_dev\": true}"};
// Numbers where a bool is due; 0 and 1 are in the list, so the reader must refuse them like any
// other number.
const char* const USE_DEV_NUMBERS[] = {"-1",
                                       "-2",
                                       "-0",
                                       "0",
                                       "1",
                                       "2",
                                       "-9223372036854775808",
                                       "-9223372036854775809",
                                       "9223372036854775807",
                                       "18446744073709551615",
                                       "18446744073709551616",
                                       "1.0",
                                       "-1.0",
                                       "0.0",
                                       "-0.0",
                                       "1e0",
                                       "-1e0",
                                       "0.5",
                                       "-1e-999"};
// Anything but an object, for game itself.
const char* const GAME_WRONG[] = {"null", "[]", "[{}]", "\"{}\"", "0", "-1", "true", "false"};
// Non-string values for a single entry inside game.
const char* const GAME_VALUE_WRONG[] = {"null",  "2",  "-2",      "2.5", "true",
                                        "false", "[]", "[\"2\"]", "{}",  "{\"a\": \"b\"}"};
// The empty string is listed twice, so no white space at all comes in two of eight draws.
const char* const SPACES[] = {"", "", " ", "  ", "\n", "\r\n", "\t", "\n    "};
// White space JSON allows after the document; nothing at all in two of six draws.
const char* const DOCUMENT_ENDS[] = {"", "", "\n", "\r\n", " \t\r\n", "\n\n"};
// Characters that JSON does not count as white space, put before the document under space_before.
const char* const NOT_SPACE[] = {"\f", "\v", "\xC2\xA0", "\xE2\x80\x83", "\xE3\x80\x80", "\x85"};
// Appended after the trailing white space under text_after, including comments and a second value.
const char* const TEXT_AFTER[] = {"x", "{}",   "[]", "0",  ",",        "\"\"", "}",
                                  "]", "null", "\f", "\v", "\xC2\xA0", "//",   "/* */"};
// The extra element when array_length grows the array to six.
const char* const SIXTH_ELEMENTS[] = {"{}", "\"\"", "true", "null", "1", "[]"};

// The byte sequences of the characters of valid UTF-8.
std::vector<std::string_view> characters(std::string_view utf8) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone sets the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
    // else four, so a lead of 0xE5 takes three bytes; continuation bytes are not checked, so the
    // input must already be valid UTF-8.
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.push_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

// Masks off the length bits of the lead byte and appends six payload bits from each continuation
// byte; for 0xC2 0xB0, (0x02 << 6) | 0x30 gives 0xB0.
char32_t code_point(std::string_view ch) {
  const auto byte = [&](std::size_t i) { return char32_t(static_cast<unsigned char>(ch[i])); };
  switch (ch.size()) {
    case 1:
      return byte(0);
    case 2:
      return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
             (byte(3) & 0x3F);
  }
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes one document; `site` hands out the one place where the chosen rule is broken.
class Writer {
 public:
  // Keeps a reference to the caller's Random and draws from the same stream, so that Random must
  // outlive the writer.
  Writer(Random& rng, Break broken) : rng_(rng), broken_(broken) {}

  // Lets nearly_valid_document see whether the chosen rule found a place; if not, the attempt is
  // thrown away.
  bool applied() const { return applied_; }

  // True at one of the many places where `b` can be broken, when `b` is the rule to break.
  bool site(Break b) {
    // No number is drawn when `b` is not the chosen rule or it is already applied, so calls for
    // other rules leave the stream untouched; otherwise each candidate place wins with chance one
    // in four, and after one win applied_ makes every later call false.
    if (b != broken_ || applied_ || !rng_.one_in(4)) return false;
    applied_ = true;
    return true;
  }
  // For the rules with one place per document.
  bool once(Break b) {
    // Draws nothing: the first call for the chosen rule takes it, so these rules land at the point
    // in the writing order where they are asked.
    if (b != broken_ || applied_) return false;
    applied_ = true;
    return true;
  }

  // Called between tokens, so a NUL or a comment can land between any two of them.
  std::string space() {
    std::string out = rng_.pick(SPACES);
    if (site(Break::nul_byte)) out += '\0';
    if (site(Break::comment)) out += rng_.one_in(2) ? "/* note */" : "// note\n";
    return out;
  }

  // break_string runs before every character and once more before the closing quote, so a broken
  // sequence can fall at any position, also inside an empty string.
  std::string string(std::string_view raw) {
    std::string out = "\"";
    for (std::string_view ch : characters(raw)) {
      break_string(out);
      out += escaped(ch);
    }
    break_string(out);
    return out + '"';
  }

  // Writes all five members in random order, then applies the member rules, then adds up to three
  // ignored members the reader has to skip.
  std::string object_form(const Config& config, const Entries& entries) {
    std::vector<std::string> members;
    std::size_t order[] = {0, 1, 2, 3, 4};
    // std::shuffle needs a standard random engine, which Random is not; engine() seeds a fresh one
    // from one draw, so the shuffle still follows the seed.
    std::shuffle(std::begin(order), std::end(order), engine());
    for (std::size_t field : order) members.push_back(member(field, config, entries));
    // below(5) picks which of the five members is dropped.
    if (once(Break::missing_member)) members.erase(members.begin() + rng_.below(members.size()));
    if (once(Break::duplicate_member)) {
      // The copy takes a field name that is already present, with a value from an unrelated
      // Config, so it usually differs from the original.
      const Config other = random_config(rng_);
      members.insert(members.begin() + rng_.below(members.size() + 1),
                     member(rng_.below(5), other, random_entries()));
    }
    // Zero to three ignored members; their names may repeat, since repeated ignored names are
    // allowed, and their values nest up to three containers deep.
    for (std::size_t extra = rng_.below(4); extra > 0; --extra) {
      members.insert(members.begin() + rng_.below(members.size() + 1),
                     string(rng_.pick(IGNORED_NAMES)) + space() + ':' + space() + value(3));
    }
    return '{' + joined(members) + '}';
  }

  // Elements keep field order because the array form has no names, and no extra elements are added
  // since a sixth element is itself a break.
  std::string array_form(const Config& config, const Entries& entries) {
    std::vector<std::string> values;
    for (std::size_t field = 0; field < 5; ++field) {
      values.push_back(field_value(field, config, entries));
    }
    // When this fires, applied_ is already set, so the random sixth value from value(2) cannot
    // carry a second break.
    if (once(Break::array_length)) {
      if (rng_.one_in(2)) {
        values.erase(values.begin() + rng_.below(values.size()));
      } else {
        values.push_back(rng_.one_in(2) ? rng_.pick(SIXTH_ELEMENTS) : value(2));
      }
    }
    return '[' + joined(values) + ']';
  }

  // Game entries; a key may come again with another value.
  Entries random_entries() {
    Entries entries;
    // below(5) gives 0 to 4 entries.
    for (std::size_t n = rng_.below(5); n > 0; --n) {
      std::string key;
      // One time in four an earlier key comes again with a new value, which writes a duplicate key
      // into game.
      if (!entries.empty() && rng_.one_in(4)) {
        key = entries[rng_.below(entries.size())].first;
      } else {
        key = rng_.one_in(2) ? rng_.pick(GAME_KEYS) : random_utf8(rng_);
      }
      entries.emplace_back(std::move(key), random_utf8(rng_));
    }
    return entries;
  }

  // Seeds from one draw below 2^31, so the engine depends only on the shared stream.
  std::mt19937_64 engine() { return std::mt19937_64(rng_.below(1u << 31)); }

 private:
  // Items between brackets, with a trailing comma as one place to break.
  std::string joined(const std::vector<std::string>& items) {
    // Every gap gets its own space(), so each one is a place for a NUL or a comment.
    std::string out = space();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += space() + ',' + space();
      out += items[i];
    }
    // An empty container gets no comma, so this break is always a comma after a last item.
    if (!items.empty() && site(Break::trailing_comma)) out += ',';
    return out + space();
  }

  std::string member(std::size_t field, const Config& config, const Entries& entries) {
    return string(FIELD_NAMES[field]) + space() + ':' + space() +
           field_value(field, config, entries);
  }

  // use_dev_number is tried first for field 3; when it is the chosen rule, the wrong_type site
  // draws nothing, so the two never mix.
  std::string field_value(std::size_t field, const Config& config, const Entries& entries) {
    if (field == USE_DEV && site(Break::use_dev_number)) return rng_.pick(USE_DEV_NUMBERS);
    // wrong_type replaces the whole value with a type the field does not take; for game it may
    // land on one value inside game instead, through game().
    if (site(Break::wrong_type)) {
      if (field == USE_DEV) return rng_.pick(USE_DEV_WRONG);
      if (field == GAME) return rng_.pick(GAME_WRONG);
      return rng_.pick(PATH_WRONG);
    }
    switch (field) {
      case 0:
        return string(config.lean_exe);
      case 1:
        return string(config.dev_exe);
      case 2:
        return string(config.data_root);
      case USE_DEV:
        return config.use_dev ? "true" : "false";
      default:
        return game(entries);
    }
  }

  // Entries go out in drawn order with repeats kept, so the reader meets duplicate keys and must
  // keep the later value.
  std::string game(const Entries& entries) {
    std::vector<std::string> items;
    for (const auto& [key, value] : entries) {
      items.push_back(string(key) + space() + ':' + space() +
                      (site(Break::wrong_type) ? rng_.pick(GAME_VALUE_WRONG) : string(value)));
    }
    return '{' + joined(items) + '}';
  }

  // An ignored member's value: any JSON, nested up to `depth` containers.
  std::string value(int depth) {
    switch (rng_.below(depth > 0 ? 7 : 5)) {
      case 0:
        // null one time in three, otherwise true or false evenly.
        return rng_.one_in(3) ? "null" : rng_.one_in(2) ? "true" : "false";
      case 1:
      case 2:
        // Numbers are the only bad_number site, so a bad number sits inside an ignored member.
        return site(Break::bad_number) ? rng_.pick(BAD_NUMBERS) : rng_.pick(NUMBERS);
      case 3:
      case 4:
        return string(random_utf8(rng_));
      case 5:
        return container(depth - 1, false);
      default:
        return container(depth - 1, true);
    }
  }

  std::string container(int depth, bool object) {
    // The bad_nesting text stands in for the whole container, so nothing else is written inside
    // it.
    if (site(Break::bad_nesting)) return rng_.pick(BAD_NESTINGS);
    std::vector<std::string> items;
    // Zero to three items; object members take names from NESTED_NAMES, which may repeat.
    for (std::size_t n = rng_.below(4); n > 0; --n) {
      items.push_back(object
                          ? string(rng_.pick(NESTED_NAMES)) + space() + ':' + space() + value(depth)
                          : value(depth));
    }
    return object ? '{' + joined(items) + '}' : '[' + joined(items) + ']';
  }

  // Five string rules each get a site here, in this fixed order; only the chosen one can fire.
  void break_string(std::string& out) {
    if (site(Break::bad_escape)) out += rng_.pick(BAD_ESCAPES);
    if (site(Break::lone_surrogate)) out += rng_.pick(LONE_SURROGATES);
    // 1 + below(0x1F) gives bytes 1 to 31; NUL is left to the nul_byte rule.
    if (site(Break::raw_control)) out += static_cast<char>(1 + rng_.below(0x1F));
    if (site(Break::nul_byte)) out += '\0';
    if (site(Break::bad_utf8)) out += rng_.pick(BAD_UTF8);
  }

  std::string hex_escape(char32_t unit) {
    static constexpr char LOWER[] = "0123456789abcdef";
    static constexpr char UPPER[] = "0123456789ABCDEF";
    std::string out = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
      // In one expression with the pick of the table, GCC 12's UBSan misreads the shift.
      const unsigned digit = (unit >> shift) & 0xF;
      out += rng_.one_in(2) ? LOWER[digit] : UPPER[digit];
    }
    return out;
  }

  // One character in one of the forms JSON allows for it.
  std::string escaped(std::string_view ch) {
    const char32_t cp = code_point(ch);
    // Drawn before the switch, so every character uses one draw whatever form it takes.
    const bool as_hex = rng_.one_in(4);
    switch (cp) {
      case '"':
        return as_hex ? hex_escape(cp) : "\\\"";
      case '\\':
        return as_hex ? hex_escape(cp) : "\\\\";
      case '/':
        return as_hex ? hex_escape(cp) : rng_.one_in(3) ? "\\/" : "/";
      case '\b':
        return as_hex ? hex_escape(cp) : "\\b";
      case '\f':
        return as_hex ? hex_escape(cp) : "\\f";
      case '\n':
        return as_hex ? hex_escape(cp) : "\\n";
      case '\r':
        return as_hex ? hex_escape(cp) : "\\r";
      case '\t':
        return as_hex ? hex_escape(cp) : "\\t";
      default:
        break;
    }
    if (cp < 0x20 || as_hex) {
      if (cp < 0x10000) return hex_escape(cp);
      // Characters past 0xFFFF need a surrogate pair: for 0x10437 the offset is 0x00437, the high
      // half 0xD800 + 0x1 = 0xD801 and the low half 0xDC00 + 0x037 = 0xDC37.
      const char32_t offset = cp - 0x10000;
      return hex_escape(0xD800 + (offset >> 10)) + hex_escape(0xDC00 + (offset & 0x3FF));
    }
    return std::string(ch);
  }

  // Every choice in the document comes from this one stream shared with the caller.
  Random& rng_;
  // The single rule this writer may break, or none.
  Break broken_;
  // Set by the first site() or once() that fires, and never cleared.
  bool applied_ = false;
};

}  // namespace

// Repeats attempts until the chosen rule has actually been broken, then returns the text with the
// Config it stands for, or none when a rule is broken.
Document nearly_valid_document(Random& rng, Break broken) {
  for (;;) {
    // A fresh writer per attempt starts with applied_ cleared.
    Writer writer(rng, broken);
    Config config = random_config(rng);
    const Entries entries = writer.random_entries();
    // The map is refilled from the drawn entries in order, so a repeated key keeps its later
    // value, which is what the reader must give.
    config.game.clear();
    for (const auto& [key, value] : entries) config.game[key] = value;  // the later one stays

    // A NUL right after the document is the one a reader that stops at NUL would miss.
    const bool nul_after = broken == Break::nul_byte && rng.one_in(3) && writer.once(broken);
    // array_length exists only in the array form and the two member rules only in the object form;
    // other documents take the array form one time in four.
    const bool array =
        broken == Break::array_length ||
        (broken != Break::duplicate_member && broken != Break::missing_member && rng.one_in(4));
    const std::string body =
        array ? writer.array_form(config, entries) : writer.object_form(config, entries);
    std::string before = rng.pick(SPACES);
    std::string after = rng.pick(DOCUMENT_ENDS);
    if (writer.once(Break::byte_order_mark)) before.insert(0, "\xEF\xBB\xBF");
    if (writer.once(Break::space_before)) before.insert(0, rng.pick(NOT_SPACE));
    if (writer.once(Break::text_after)) after += rng.pick(TEXT_AFTER);
    // The NUL lands anywhere from right after the closing bracket to the end of the trailing white
    // space.
    if (nul_after) after.insert(rng.below(after.size() + 1), 1, '\0');
    std::string text = before + body + after;
    // Anywhere before the closing bracket of the document.
    if (writer.once(Break::cut_short)) text.resize(rng.below(before.size() + body.size()));
    // A site-based rule can miss every one-in-four draw, for example a comment when no space()
    // call wins; the attempt is dropped and written again.
    if (broken != Break::none && !writer.applied()) continue;
    return {std::move(text), broken,
            broken == Break::none ? std::optional<Config>(config) : std::nullopt};
  }
}

}  // namespace kzm4::test
