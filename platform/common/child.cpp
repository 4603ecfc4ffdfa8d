// What a child does alike on every system: moving it, letting it go, starting one detached.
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

// Letting the child go closes its handles at once; on POSIX it is then reaped on its own.
Failure spawn_detached(const SpawnRequest& request) {
  auto child = Child::start(request, ChildStdio{});
  if (!child) return child.error();
  return std::nullopt;
}

}  // namespace platform
