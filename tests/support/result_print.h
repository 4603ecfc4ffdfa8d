// How a failed check shows the OS layer's results: the error's text, not its bytes. Every test
// that compares a Failure or an Error includes it (test_support.h does), so that each test
// program prints them one way.
#pragma once

#include <ostream>

#include "platform/result.h"

namespace platform {

inline void PrintTo(const Error& error, std::ostream* out) {
  *out << "Error{\"" << error.text << "\"}";
}

inline void PrintTo(const Failure& failure, std::ostream* out) {
  if (failure) {
    PrintTo(*failure, out);
  } else {
    *out << "no failure";
  }
}

}  // namespace platform
