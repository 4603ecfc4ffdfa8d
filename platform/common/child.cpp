// What a child object does alike on every system: moving it, and letting it go when it ends.
#include <utility>

#include "platform/process.h"

namespace platform {

Child::Child(Child&& other) noexcept
    : process_(std::exchange(other.process_, -1)),
      in_(std::move(other.in_)),
      out_(std::move(other.out_)),
      err_(std::move(other.err_)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    release();
    process_ = std::exchange(other.process_, -1);
    in_ = std::move(other.in_);
    out_ = std::move(other.out_);
    err_ = std::move(other.err_);
  }
  return *this;
}

Child::~Child() { release(); }

}  // namespace platform
