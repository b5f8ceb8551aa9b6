#pragma once

#include <cstdint>
#include <string_view>

// The spin box's reading of its text as an integer. Leading spaces (U+0020 only) are skipped;
// then comes either an optional sign and decimal digits in the signed 32-bit range, or one of the
// prefixes "$", "x", "X", "0x", "0X" and hexadecimal digits fitting 32 bits, taken as a
// two's-complement pattern. Nothing may follow the digits. Any other text reads as 0.
std::int32_t spinValue(std::u16string_view text);

enum class SpinDirection { Up, Down };

// One step of the spin box: value plus or minus increment, wrapping around in 32 bits.
std::int32_t spinStep(std::int32_t value, std::int32_t increment, SpinDirection direction);
