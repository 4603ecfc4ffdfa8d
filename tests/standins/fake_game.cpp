// A stand-in for the game: records what a launch handed it, for the tests to read.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/entry.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/path.h"

// Writes fake_game_record.json next to the program.
int program_main(std::vector<std::string> argv) {
  const std::vector<std::string> args = platform::arguments_after_name(std::move(argv));
  nlohmann::json record;
  record["args"] = args;
  auto cwd = std::filesystem::current_path().u8string();
  record["cwd"] = std::string(cwd.begin(), cwd.end());
  if (auto diag = platform::get_env("VTR_DIAG")) {
    record["vtr_diag"] = *diag;
  } else {
    record["vtr_diag"] = nullptr;
  }
  std::string path = platform::path_join(platform::program_folder(), "fake_game_record.json");
  // write_file moves a finished temporary file into place, so a reader never sees half a record.
  return platform::write_file(path,
                              record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace))
             ? 3
             : 0;
}
