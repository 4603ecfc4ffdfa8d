// launcher.json: the reader against the model reader on any bytes, and the write-read round trip.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config_model.h"
#include "fuzz_check.h"
#include "kzm4/config.h"
#include "kzm4/text.h"

using kzm4::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes as a document.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<kzm4::Config> read = kzm4::config_from_json(text);
  check(read == kzm4::model::read_config_document(text),
        "the reader and the model reader disagree on the input");
  if (read) {
    check(kzm4::config_from_json(kzm4::config_to_json(*read)) == read,
          "an accepted Config does not read back equal after writing");
  }

  // The same bytes as a Config to write: one whose texts are UTF-8 reads back equal, any other
  // is refused.
  FuzzedDataProvider input(data, size);
  kzm4::Config config;
  config.use_dev = input.ConsumeBool();
  config.lean_exe = input.ConsumeRandomLengthString(64);
  config.dev_exe = input.ConsumeRandomLengthString(64);
  config.data_root = input.ConsumeRandomLengthString(64);
  while (input.remaining_bytes() > 0) {
    std::string key = input.ConsumeRandomLengthString(32);
    config.game[std::move(key)] = input.ConsumeRandomLengthString(32);
  }
  bool all_utf8 = kzm4::is_valid_utf8(config.lean_exe) && kzm4::is_valid_utf8(config.dev_exe) &&
                  kzm4::is_valid_utf8(config.data_root);
  for (const auto& [key, value] : config.game) {
    all_utf8 = all_utf8 && kzm4::is_valid_utf8(key) && kzm4::is_valid_utf8(value);
  }
  const std::string written = kzm4::config_to_json(config);
  const std::optional<kzm4::Config> back = kzm4::config_from_json(written);
  check(back == kzm4::model::read_config_document(written),
        "the reader and the model reader disagree on a written Config");
  check(all_utf8 ? back == config : !back.has_value(),
        all_utf8 ? "a written Config does not read back equal"
                 : "a Config with a text that is not UTF-8 was written as a readable document");
  return 0;
}
