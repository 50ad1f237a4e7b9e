// Decimal texts of doubles: the shortest digits that read back as the same
// value, laid out by the caller's rules.
#pragma once

#include <string>

namespace vrn {

// A finite value as its sign ("-" or nothing, appended to `out`), the
// shortest digits that read back as its magnitude, and the position of the
// decimal point: magnitude = 0.DIGITS * 10^point. False for zero.
bool split_decimal(double value, std::string* out, std::string* digits, int* point);

// A finite value in plain decimal notation, never an exponent: "150",
// "-0.5", "0.0000001", "123456789012345680000", "0", "-0".
std::string plain_decimal(double value);

}  // namespace vrn
