// The build tool's console: the one-line progress display and the program's main flow.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kzm4/builder/progress.h"
#include "platform/console.h"

namespace kzm4::builder {

// The console's streams, shared with the console launcher.
using platform::ConsoleStreams;

// One console line rewritten in place; a message equal to the last one prints nothing.
class ConsoleProgress final : public ProgressSink {
 public:
  explicit ConsoleProgress(ConsoleStreams& streams) : streams_(streams) {}
  void report(std::string_view message, float fraction) override;
  void hold(bool held) override;
  void flush() override;
  const std::string& last_message() const { return last_message_; }

 private:
  ConsoleStreams& streams_;
  std::string last_message_;
  bool holding_ = false;
  std::string held_;  // the lines kept back while holding
};

// The line print_progress writes for a message: "\r{:>3}%  {:<100}" with the cut message.
std::string progress_line(std::string_view message, float fraction);

// The whole program, given its whole argument list, the program's own name first: an option
// counts wherever it stands. Returns the exit code.
int run_forgeterm(const std::vector<std::string>& args, std::string_view program_folder,
                  ConsoleStreams& streams);

}  // namespace kzm4::builder
