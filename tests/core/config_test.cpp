// Tests of launcher.json: the exact bytes written, the strict reader, load and save on disk.
#include "kzm4/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "config_model.h"
#include "test_support.h"

namespace kzm4 {

// Failures show a Config as the text it is written as.
inline void PrintTo(const Config& config, std::ostream* out) {
  *out << testing::PrintToString(config_to_json(config));
}

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::fs_path;
using test::TempDir;

// The file names in `folder`, to see that nothing else was created there.
std::vector<std::string> entries_of(const std::string& folder) {
  // Names pass through test::utf8_of, so they compare with plain std::string lists.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs_path(folder))) {
    names.push_back(test::utf8_of(entry.path().filename()));
  }
  return names;
}

// A document in the writer's layout with `lean_exe` written as `escaped` (already in JSON form).
std::string document_with_lean_exe(const std::string& escaped) {
  // Matches config_to_json's layout for a Config whose only non-default field is lean_exe.
  return "{\n  \"lean_exe\": \"" + escaped +
         "\",\n  \"dev_exe\": \"\",\n  \"data_root\": \"\",\n  \"use_dev\": false,\n"
         "  \"game\": {}\n}";
}

// Backslash paths, a forward slash in dev_exe and a space in data_root, with use_dev set and two
// game entries.
Config sample_config() {
  Config c;
  c.lean_exe = "C:\\Games\\KZM4\\kzm4retail.exe";
  c.dev_exe = "C:\\Games\\KZM4\\dev/kzm4dev.exe";
  c.data_root = "D:\\Daten\\Kazmora 4";
  c.use_dev = true;
  c.game = {{"fullscreen", "true"}, {"aspect_ratio", "-1"}};
  return c;
}

// The same Config as sample_config in a layout the writer never uses: several members per line and
// game keys out of byte order.
constexpr char SAMPLE_OBJECT[] =
    R"({"lean_exe": "C:\\Games\\KZM4\\kzm4retail.exe", "dev_exe": "C:\\Games\\KZM4\\dev/kzm4dev.exe",
  "data_root": "D:\\Daten\\Kazmora 4", "use_dev": true,
  "game": {"fullscreen": "true", "aspect_ratio": "-1"}})";

// Line lengths 2 + 18 + 17 + 19 + 20 + 13 + 1 add up to 90; the last line has no line feed.
TEST(ConfigWrite, DefaultConfigIsSevenLinesWithoutFinalLineFeed) {
  const std::string text = config_to_json(Config{});
  EXPECT_EQ(text,
            "{\n"
            "  \"lean_exe\": \"\",\n"
            "  \"dev_exe\": \"\",\n"
            "  \"data_root\": \"\",\n"
            "  \"use_dev\": false,\n"
            "  \"game\": {}\n"
            "}");
  EXPECT_EQ(text.size(), 90u);
}

// A non-empty game opens onto its own lines, one entry per line at four spaces with the closing
// brace at two, while an empty one stays {} on one line.
TEST(ConfigWrite, MapEntriesComeOutInByteOrder) {
  Config c;
  c.game = {{"fullscreen", "true"}, {"aspect_ratio", "-1"}};
  EXPECT_EQ(config_to_json(c),
            "{\n"
            "  \"lean_exe\": \"\",\n"
            "  \"dev_exe\": \"\",\n"
            "  \"data_root\": \"\",\n"
            "  \"use_dev\": false,\n"
            "  \"game\": {\n"
            "    \"aspect_ratio\": \"-1\",\n"
            "    \"fullscreen\": \"true\"\n"
            "  }\n"
            "}");

  // Unsigned bytes: capitals before small letters, '_' before 'b', non-ASCII last.
  c.game = {{"\xC3\xA9t\xC3\xA9", "4"}, {"ab", "3"}, {"a_b", "2"}, {"Z", "1"}, {"B", "0"}};
  c.use_dev = true;
  EXPECT_EQ(config_to_json(c),
            "{\n"
            "  \"lean_exe\": \"\",\n"
            "  \"dev_exe\": \"\",\n"
            "  \"data_root\": \"\",\n"
            "  \"use_dev\": true,\n"
            "  \"game\": {\n"
            "    \"B\": \"0\",\n"
            "    \"Z\": \"1\",\n"
            "    \"a_b\": \"2\",\n"
            "    \"ab\": \"3\",\n"
            "    \"\xC3\xA9t\xC3\xA9\": \"4\"\n"
            "  }\n"
            "}");
}

TEST(ConfigWrite, StringsAreEscapedByteForByte) {
  struct Case {
    std::string raw;
    std::string written;
  };
  const Case cases[] = {
      {"a\tb", "a\\tb"},
      {"a\nb", "a\\nb"},
      {"\r\b\f", "\\r\\b\\f"},
      {"\x01", "\\u0001"},
      {"\x1B[0m", "\\u001b[0m"},
      {"\x0B\x1F", "\\u000b\\u001f"},
      {"a\0b"s, "a\\u0000b"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"C:\\Games\\KZM4\\kzm4retail.exe", "C:\\\\Games\\\\KZM4\\\\kzm4retail.exe"},
      {"\\\\server\\share\\", "\\\\\\\\server\\\\share\\\\"},
      {"dev/kzm4.exe", "dev/kzm4.exe"},
      {"\x7F", "\x7F"},
      {"C:\\Spiele\\Caf\xC3\xA9", "C:\\\\Spiele\\\\Caf\xC3\xA9"},
      {"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0 \xE6\xB8\xB8\xE6\x88\xB2 \xF0\x9F\x8E\xAE",
       "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0 \xE6\xB8\xB8\xE6\x88\xB2 \xF0\x9F\x8E\xAE"},
      {"bad \xFF\xC3 utf8", "bad \xFF\xC3 utf8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    Config config;
    config.lean_exe = c.raw;
    EXPECT_EQ(config_to_json(config), document_with_lean_exe(c.written));
  }
}

// Looks for the last game entry with both key and value escaped, followed by the two closing
// braces.
TEST(ConfigWrite, MapKeysAndValuesAreEscapedToo) {
  Config c;
  c.game = {{"k\"ey", "v\\al\tue"}};
  EXPECT_NE(config_to_json(c).find("\n    \"k\\\"ey\": \"v\\\\al\\tue\"\n  }\n}"),
            std::string::npos);
}

// Round trips cover multi-byte text, every kind of control character, an embedded NUL, an empty
// key and use_dev set.
TEST(ConfigRoundTrip, WrittenTextReadsBackEqual) {
  std::vector<Config> configs(5);
  configs[0] = sample_config();
  configs[1].lean_exe = "C:\\Users\\Ren\xC3\xA9\\Spiele\\kzm4retail.exe";
  configs[1].data_root = "\\\\nas\\\xD0\xB8\xD0\xB3\xD1\x80\xD1\x8B\\kazmora";
  configs[2].dev_exe = "/home/\xE5\xB1\xB1\xE7\x94\xB0/\xF0\x9F\x8E\xAE/kzm4dev";
  configs[2].game = {{"\xF0\x9F\x98\x80", "\xE6\xBC\xA2\xE5\xAD\x97"}, {"unknown_key", ""}};
  // The s suffix keeps the embedded NUL, where a plain literal would end the string.
  configs[3].lean_exe = "ctl \x01\x1B\x7F\0 \"q\" \b\f\n\r\t end"s;
  configs[3].game = {{"", "empty key"}, {"a\nb", "c\td"}};
  configs[4].use_dev = true;
  for (std::size_t i = 0; i < configs.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string text = config_to_json(configs[i]);
    EXPECT_EQ(config_from_json(text), configs[i]) << text;
  }
}

// Reader cases: a document and the Config it gives, or none.
struct ReadCase {
  const char* name;
  std::string text;
  // Empty when the document must be refused.
  std::optional<Config> expected;
};

// A default Config with only game set.
Config with_game(std::map<std::string, std::string> game) {
  Config c;
  c.game = std::move(game);
  return c;
}

// One table serves the reader, the model and the file tests alike.
std::vector<ReadCase> read_cases() {
  const std::string base = config_to_json(Config{});
  const std::string sample = SAMPLE_OBJECT;
  // The four members before game in writer order; cases add game, duplicates or extra members
  // around it.
  const std::string tail = R"("lean_exe": "", "dev_exe": "", "data_root": "", "use_dev": false)";
  const std::optional<Config> none;
  const Config dflt;
  Config use_dev;
  use_dev.use_dev = true;

  // Every expectation is either a whole Config or none: one bad byte anywhere, also inside an
  // ignored member, refuses the whole document.
  std::vector<ReadCase> cases = {
      {"empty", "", none},
      {"whitespace only", " \t\r\n", none},
      {"null", "null", none},
      {"top-level string", "\"x\"", none},
      {"top-level number", "0", none},
      {"written default", base, dflt},
      {"sample", sample, sample_config()},
      {"byte-order mark", "\xEF\xBB\xBF" + sample, none},
      {"JSON whitespace around", " \t\r\n" + sample + "\n \t", sample_config()},
      {"line feed after", base + "\n", dflt},
      {"CRLF after", base + "\r\n", dflt},
      {"form feed before", "\f" + base, none},
      {"vertical tab after", base + "\v", none},
      {"text after the closing brace", base + " x", none},
      {"second object after", base + "{}", none},
      {"NUL after the closing brace", base + std::string(1, '\0'), none},
      {"members in another order",
       R"({"game": {}, "use_dev": true, "data_root": "", "dev_exe": "", "lean_exe": ""})", use_dev},
      {"missing game", "{" + tail + "}", none},
      {"missing use_dev", R"({"lean_exe": "", "dev_exe": "", "data_root": "", "game": {}})", none},
      {"missing lean_exe", R"({"dev_exe": "", "data_root": "", "use_dev": false, "game": {}})",
       none},
      {"empty object", "{}", none},
      {"duplicate lean_exe", "{\"lean_exe\": \"a\", " + tail + ", \"game\": {}}", none},
      {"duplicate game", "{" + tail + ", \"game\": {}, \"game\": {}}", none},
      {"duplicate by escaped name", "{\"lean\\u005fexe\": \"a\", " + tail + ", \"game\": {}}",
       none},
      {"escaped name counts as the member",
       R"({"lean\u005fexe": "", "dev_exe": "", "data_root": "", "use_dev": false, "game": {}})",
       dflt},
      {"use_dev as string \"true\"",
       R"({"lean_exe": "", "dev_exe": "", "data_root": "", "use_dev": "true", "game": {}})", none},
      {"use_dev as 1",
       R"({"lean_exe": "", "dev_exe": "", "data_root": "", "use_dev": 1, "game": {}})", none},
      {"use_dev as null",
       R"({"lean_exe": "", "dev_exe": "", "data_root": "", "use_dev": null, "game": {}})", none},
      {"path as null",
       R"({"lean_exe": null, "dev_exe": "", "data_root": "", "use_dev": false, "game": {}})", none},
      {"path as number",
       R"({"lean_exe": "", "dev_exe": "", "data_root": 5, "use_dev": false, "game": {}})", none},
      {"path as bool",
       R"({"lean_exe": "", "dev_exe": false, "data_root": "", "use_dev": false, "game": {}})",
       none},
      {"path as array",
       R"({"lean_exe": [""], "dev_exe": "", "data_root": "", "use_dev": false, "game": {}})", none},
      {"number in game", "{" + tail + R"(, "game": {"msaa": 2}})", none},
      {"null in game", "{" + tail + R"(, "game": {"msaa": null}})", none},
      {"object in game", "{" + tail + R"(, "game": {"msaa": {}}})", none},
      {"array in game", "{" + tail + R"(, "game": {"msaa": ["2"]}})", none},
      {"game as array", "{" + tail + R"(, "game": []})", none},
      {"game as string", "{" + tail + R"(, "game": "{}"})", none},
      {"game as null", "{" + tail + R"(, "game": null})", none},
      {"sixth member ignored", "{\"version\": 3, " + tail + R"(, "game": {"a": "1"}})",
       with_game({{"a", "1"}})},
      {"members of every kind ignored",
       "{\"n\": null, \"f\": -1.5e300, \"u\": 18446744073709551615, \"i\": -3, \"b\": true, "
       "\"s\": \"\\u00e9\", " +
           tail + R"(, "x": [{"game": {"a": 1}}, [[], {}], "y"], "game": {}, "Game": 7})",
       dflt},
      {"duplicate ignored members", "{\"v\": 1, \"v\": 2, " + tail + ", \"game\": {}}", dflt},
      {"duplicate game key keeps later",
       "{" + tail + R"(, "game": {"a": "1", "b": "x", "a": "2"}})",
       with_game({{"a", "2"}, {"b", "x"}})},
      {"array form", R"(["a", "b", "c", true, {"k": "v"}])",
       [] {
         Config c;
         c.lean_exe = "a";
         c.dev_exe = "b";
         c.data_root = "c";
         c.use_dev = true;
         c.game = {{"k", "v"}};
         return c;
       }()},
      {"array form with four", R"(["", "", "", false])", none},
      {"array form with six", R"(["", "", "", false, {}, 1])", none},
      {"array form with six, empty game", R"(["", "", "", false, {}, {}])", none},
      {"array form out of order", R"(["", "", false, "", {}])", none},
      {"array form with number in game", R"(["", "", "", false, {"a": 1}])", none},
      {"empty array", "[]", none},
      {"nested array form", R"([["", "", "", false, {}]])", none},
      {"raw control byte in a string",
       "{\"lean_exe\": \"a\x01\", \"dev_exe\": \"\", \"data_root\": \"\", \"use_dev\": false, "
       "\"game\": {}}",
       none},
      {"raw tab in a string", "{" + tail + ", \"game\": {\"a\": \"x\ty\"}}", none},
      {"raw line feed in a string", "{" + tail + ", \"game\": {\"a\": \"x\ny\"}}", none},
      {"raw NUL in a string",
       "{" + tail + ", \"game\": {\"a\": \"x" + std::string(1, '\0') + "y\"}}", none},
      {"escapes decoded", "{" + tail + R"(, "game": {"a": "\"\\\/\b\f\n\r\t\u0000\u001B"}})",
       with_game({{"a", "\"\\/\b\f\n\r\t\0\x1B"s}})},
      {"\\u escapes and a surrogate pair",
       "{" + tail + R"(, "game": {"\u00e9\u0418": "\u6f22\ud83c\udfae\uD83D\uDE00"}})",
       with_game({{"\xC3\xA9\xD0\x98", "\xE6\xBC\xA2\xF0\x9F\x8E\xAE\xF0\x9F\x98\x80"}})},
      {"lone high surrogate", "{" + tail + R"(, "game": {"a": "\ud83d"}})", none},
      {"high surrogate then text", "{" + tail + R"(, "game": {"a": "\ud83dx"}})", none},
      {"lone low surrogate", "{" + tail + R"(, "game": {"a": "\ude00"}})", none},
      {"two high surrogates", "{" + tail + R"(, "game": {"a": "\ud83d\ud83d"}})", none},
      {"unknown escape", "{" + tail + R"(, "game": {"a": "\x41"}})", none},
      {"escaped apostrophe", "{" + tail + R"(, "game": {"a": "\'"}})", none},
      {"short \\u escape", "{" + tail + R"(, "game": {"a": "\u12"}})", none},
      {"capital \\U escape", "{" + tail + R"(, "game": {"a": "\U0041"}})", none},
      {"trailing comma in the object", "{" + tail + ", \"game\": {},}", none},
      {"trailing comma in game", "{" + tail + R"(, "game": {"a": "1",}})", none},
      {"trailing comma in the array form", R"(["", "", "", false, {},])", none},
      {"trailing comma in an ignored member", "{\"x\": [1,], " + tail + ", \"game\": {}}", none},
      {"comment", "{" + tail + ", \"game\": {} /* c */}", none},
      {"single quotes", "{" + tail + ", 'game': {}}", none},
      {"capital TRUE",
       "{\"lean_exe\": \"\", \"dev_exe\": \"\", \"data_root\": \"\", "
       "\"use_dev\": TRUE, \"game\": {}}",
       none},
      {"cut short", base.substr(0, base.size() - 1), none},
      {"invalid UTF-8 in a string", "{" + tail + ", \"game\": {\"a\": \"\xC3\x28\"}}", none},
      {"invalid UTF-8 in an ignored member", "{\"x\": \"\xFF\", " + tail + ", \"game\": {}}", none},
      {"UTF-8 encoded surrogate", "{" + tail + ", \"game\": {\"a\": \"\xED\xA0\x80\"}}", none},
  };
  return cases;
}

TEST(ConfigRead, DocumentsGiveTheirConfigOrNone) {
  for (const ReadCase& c : read_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(config_from_json(c.text), c.expected);
  }
}

// The model reader that the fuzz-style tests compare with must pass the same table.
TEST(ConfigRead, TheModelReaderGivesTheSame) {
  for (const ReadCase& c : read_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(model::read_config_document(c.text), c.expected);
  }
}

// 300000 levels of brackets; both refused and accepted texts have to return a result.
TEST(ConfigRead, DeepNestingNeitherCrashesNorRecurses) {
  const std::string tail =
      R"("lean_exe": "a", "dev_exe": "", "data_root": "", "use_dev": false, "game": {})";
  const std::size_t depth = 300000;
  Config expected;
  expected.lean_exe = "a";

  // Openers only, so the text is refused.
  EXPECT_EQ(config_from_json(std::string(depth, '[')), std::nullopt);
  // Balanced, but an array of arrays is not a Config.
  EXPECT_EQ(config_from_json(std::string(depth, '[') + std::string(depth, ']')), std::nullopt);
  std::string objects;
  // Each "{\"k\":[" opens two containers, so depth / 8 repetitions open 75000, none of them
  // closed.
  for (std::size_t i = 0; i < depth / 8; ++i) objects += "{\"k\":[";
  EXPECT_EQ(config_from_json("{\"x\": " + objects + ", " + tail + "}"), std::nullopt);

  // Balanced, in an ignored member: the rest of the document still counts.
  EXPECT_EQ(config_from_json("{\"x\": " + std::string(depth, '[') + std::string(depth, ']') + ", " +
                             tail + "}"),
            expected);
  std::string closes;
  // Each "]}" closes the "[" and then the "{" of one repetition, so the ignored member balances
  // exactly.
  for (std::size_t i = 0; i < depth / 8; ++i) closes += "]}";
  EXPECT_EQ(config_from_json("{" + tail + ", \"x\": " + objects + "1" + closes + "}"), expected);
}

class ConfigFile : public ::testing::Test {
 protected:
  std::string file() const { return dir_ / "launcher.json"; }
  std::optional<std::string> file_text() const { return test::read_text(file()); }

  // Each test gets its own folder with non-ASCII bytes in its name, so paths beyond ASCII are
  // used.
  TempDir dir_{"kzm4-config-\xC3\xA9\xD0\xB8"};
};

// read_config also reports rejected, which must be set exactly when the reader refuses the text.
TEST_F(ConfigFile, LoadingGivesTheReadersResultOrTheDefault) {
  for (const ReadCase& c : read_cases()) {
    SCOPED_TRACE(c.name);
    test::write_text(file(), c.text);
    EXPECT_EQ(load_config(dir_.path()), c.expected.value_or(Config{}));
    LoadedConfig read = read_config(dir_.path());
    EXPECT_EQ(read.config, c.expected.value_or(Config{}));
    EXPECT_EQ(read.rejected, !c.expected);
    EXPECT_EQ(file_text(), c.text);  // never written
  }
}

// No file is a normal case: the default, not rejected, and nothing created; a missing folder is
// not created either.
TEST_F(ConfigFile, LoadWithoutFileGivesTheDefaultAndCreatesNothing) {
  EXPECT_EQ(load_config(dir_.path()), Config{});
  EXPECT_FALSE(read_config(dir_.path()).rejected);
  EXPECT_TRUE(entries_of(dir_.path()).empty());
  EXPECT_EQ(load_config(dir_ / "missing"), Config{});
  EXPECT_FALSE(fs::exists(fs_path(dir_ / "missing")));
}

// A folder where the file should be counts as rejected, unlike a missing file.
TEST_F(ConfigFile, UnreadableFileGivesTheDefault) {
  test::make_dirs(file());  // a folder by that name exists but cannot be read as a file
  EXPECT_EQ(load_config(dir_.path()), Config{});
  EXPECT_TRUE(read_config(dir_.path()).rejected);
}

TEST_F(ConfigFile, SaveWritesTheExactTextAndLoadsBack) {
  const Config c = sample_config();
  save_config(dir_.path(), c);
  EXPECT_EQ(file_text(), config_to_json(c));
  EXPECT_EQ(load_config(dir_.path()), c);
  // The folder text may end with a separator.
  EXPECT_EQ(load_config(dir_.path() + "/"), c);
}

TEST_F(ConfigFile, UnknownGameKeysSurviveLoadAndSave) {
  test::write_text(file(),
                   R"({"game": {"zz_future": "x\ty", "fullscreen": "true", "\u00fcber": "1"},)"
                   R"( "lean_exe": "C:\\kzm4.exe", "dev_exe": "", "data_root": "", )"
                   R"("use_dev": false, "version": 2})");
  save_config(dir_.path(), load_config(dir_.path()));
  EXPECT_EQ(file_text(),
            "{\n"
            "  \"lean_exe\": \"C:\\\\kzm4.exe\",\n"
            "  \"dev_exe\": \"\",\n"
            "  \"data_root\": \"\",\n"
            "  \"use_dev\": false,\n"
            "  \"game\": {\n"
            "    \"fullscreen\": \"true\",\n"
            "    \"zz_future\": \"x\\ty\",\n"
            "    \"\xC3\xBC"
            "ber\": \"1\"\n"
            "  }\n"
            "}");
}

// A longer old file is fully replaced, with no bytes of it left and no extra files in the folder.
TEST_F(ConfigFile, SaveReplacesTheWholeFileAndLeavesNothingElse) {
  test::write_text(file(), std::string(10000, 'x'));
  save_config(dir_.path(), Config{});
  EXPECT_EQ(file_text(), config_to_json(Config{}));
  EXPECT_EQ(entries_of(dir_.path()), std::vector<std::string>{"launcher.json"});
}

// Saving creates no folder and writes nothing anywhere else.
TEST_F(ConfigFile, SaveIntoMissingFolderWritesNothing) {
  const std::string missing = dir_ / "missing";
  save_config(missing, sample_config());
  EXPECT_FALSE(fs::exists(fs_path(missing)));
  EXPECT_TRUE(entries_of(dir_.path()).empty());
}

// Saving over a read-only file must leave its text unchanged and put no other files in the folder.
TEST_F(ConfigFile, ReadOnlyFileKeepsItsContent) {
  const std::string old_text = config_to_json(sample_config());
  test::write_text(file(), old_text);
  // Removes every write bit from the file.
  fs::permissions(fs_path(file()),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  save_config(dir_.path(), Config{});
  EXPECT_EQ(file_text(), old_text);
  EXPECT_EQ(entries_of(dir_.path()), std::vector<std::string>{"launcher.json"});
  // Writable again, so that the folder can be removed on every system.
  fs::permissions(fs_path(file()), fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace kzm4
