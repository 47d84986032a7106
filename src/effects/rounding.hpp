#pragma once
// The one way real values become integers: to the nearest, ties to even (the default
// rounding mode, which nothing in the system changes), as a 32-bit integer.

#include <cmath>
#include <cstdint>

namespace tk {

// A value with no 32-bit integer (only reached through division by zero from a parameter
// outside its range) gives the floating-point unit's "integer indefinite", as storing it
// would.
inline std::int32_t round_to_int32(long double x) {
    const long double r = std::nearbyint(x);
    if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return INT32_MIN;
    return static_cast<std::int32_t>(r);
}

}  // namespace tk
