// The build tools: where they are found, which are missing, PATH for the children, winget.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kzm4::builder {

struct Tool {
  std::string name;       // shown to the user
  std::string exe;        // the file `find_tool` looks for; empty for Visual Studio
  std::string winget_id;  // empty when winget cannot install it
  std::string hint;       // one line of advice; may be empty
};

// The first place that holds the file: the program folder, the fixed folders, PATH, then the
// tool folders of a Visual Studio installation. The path as joined, not normalised.
std::optional<std::string> find_tool(std::string_view program_folder, std::string_view exe);
std::vector<Tool> missing_tools(std::string_view program_folder);

// The first character at or above U+0080 of the path's text, as UTF-8.
std::optional<std::string> first_non_ascii_char(std::string_view path);

// Puts the folders of the found base tools in front of this process's PATH, unless there.
void add_tool_dirs_to_path(std::string_view program_folder);

// Runs winget for the tool in this console and waits for it; a text for the user when there is
// something to say (the hint of a tool winget cannot install, or winget failing to start).
std::optional<std::string> winget_install(const Tool& tool);

}  // namespace kzm4::builder
