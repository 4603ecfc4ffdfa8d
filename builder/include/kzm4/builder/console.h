// The build tool's console: the one progress line that every step of a build reports through.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace kzm4::builder
