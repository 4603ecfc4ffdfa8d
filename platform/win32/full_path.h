// Full paths in the form the system takes as they stand, for the calls that must reach exactly
// the entries they name.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The path made full as Windows itself does on opening it, then verbatim ("\\?\C:\..."): what is
// joined to it afterwards is taken as it stands, trailing dots and spaces included.
std::string verbatim_full_path(std::string_view path);

}  // namespace platform
