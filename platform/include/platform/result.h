// Result values that carry the user's text for a failure; nothing is thrown across the layer.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform {

// A failure as the user sees it, for a system error "{message} (os error {code})".
struct Error {
  std::string text;
};

// A value, or the failure's text where there is none; true when it holds the value.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// What a call that can only succeed or fail gives back: nothing when it succeeded, the failure
// when it failed, so that `if (auto failed = call())` reads as it behaves.
class [[nodiscard]] Failure : public std::optional<Error> {
 public:
  using std::optional<Error>::optional;
};

}  // namespace platform
