// Facts of the host system that the tool search depends on, from a per-system table.
#pragma once

#include <span>
#include <string_view>

namespace kzm4::builder {

struct HostFacts {
  char path_list_separator;                           // between the pieces of PATH
  std::span<const std::string_view> fixed_tool_dirs;  // where installers put the tools
  std::span<const std::string_view> vs_roots;         // below which Visual Studio is installed
  std::string_view winget_program;                    // started through the system's program search
};

const HostFacts& host_facts();

}  // namespace kzm4::builder
