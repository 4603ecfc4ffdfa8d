// The fake game's work, shared by its two entry points.
#pragma once

#include <string>
#include <vector>

namespace kzm4::standin {

// Writes fake_game_record.json next to the program and returns the exit code.
int record_game_start(const std::vector<std::string>& args);

}  // namespace kzm4::standin
