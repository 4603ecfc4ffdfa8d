// Windows: a variable's value that is not Unicode text holds an unpaired surrogate, which the
// OS layer's UTF-8 cannot express, so the variable is set here directly.
#include <windows.h>

#include "test_support.h"

namespace kzm4::test {

bool set_env_not_unicode(std::string_view name, std::string_view text) {
  std::wstring value = fs_path(text).wstring() + L'\xD800';
  return SetEnvironmentVariableW(fs_path(name).wstring().c_str(), value.c_str()) != 0;
}

}  // namespace kzm4::test
