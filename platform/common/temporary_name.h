// The name of the temporary file that a whole-file write fills before it replaces the target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A name no other writer of the same folder picks: the process id, a counter and the clock
// (any reading of the system's own).
std::string temporary_name(std::string_view target_name, std::uint64_t process_id,
                           std::uint64_t ticks);

}  // namespace platform
