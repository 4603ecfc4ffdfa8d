// A progress figure as a whole number: the console's percentage and the build's step counter.
#pragma once

namespace kzm4::builder {

// Drops the fraction: negatives and NaN give 0, too large gives the largest value.
inline unsigned to_u32(float value) {
  if (!(value > 0.0f)) return 0;  // negatives and NaN
  if (value >= 4294967296.0f) return 4294967295u;
  return static_cast<unsigned>(value);
}

}  // namespace kzm4::builder
