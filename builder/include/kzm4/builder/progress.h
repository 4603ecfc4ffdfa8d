// The sink through which every step of the build reports: a message and a fraction of the run.
#pragma once

#include <string_view>

namespace kzm4::builder {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Always called on the pipeline's thread; the fraction runs nominally from 0 to 1.
  virtual void report(std::string_view message, float fraction) = 0;
  // While held, reports may be kept back until the next `flush` or the end of the hold, and
  // then go out in one piece, the same bytes: the reports of a child's burst of lines cost one
  // console write instead of one per line.
  virtual void hold(bool) {}
  virtual void flush() {}
};

}  // namespace kzm4::builder
