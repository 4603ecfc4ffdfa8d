// The temporary file's name beside a target, the same on every system.
#include "temporary_name.h"

#include <atomic>

namespace platform {

std::string temporary_name(std::string_view target_name, std::uint64_t process_id,
                           std::uint64_t ticks) {
  static std::atomic<unsigned> counter{0};
  std::string name = ".";
  name += target_name;
  name += ".tmp-" + std::to_string(process_id) + "-" + std::to_string(counter++) + "-" +
          std::to_string(ticks % 1000000007);
  return name;
}

}  // namespace platform
