// POSIX: a variable's value that is not Unicode text holds bytes that are not UTF-8.
#include "platform/env.h"
#include "test_support.h"

namespace kzm4::test {

bool set_env_not_unicode(std::string_view name, std::string_view text) {
  return platform::set_env(name, std::string(text) + "\xFF");
}

}  // namespace kzm4::test
