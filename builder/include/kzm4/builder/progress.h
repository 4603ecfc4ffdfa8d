// The sink through which every step of the build reports: a message and a fraction of the run.
#pragma once

#include <string_view>

namespace kzm4::builder {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Always called on the pipeline's thread; the fraction runs nominally from 0 to 1.
  virtual void report(std::string_view message, float fraction) = 0;
};

}  // namespace kzm4::builder
