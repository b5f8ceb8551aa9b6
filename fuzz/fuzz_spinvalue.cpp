// Feeds arbitrary text to spinValue() and holds it to a second, plainly written reading of the
// same rule. Input bytes below 0x80 are those ASCII code units; a byte b from 0x80 to 0xFE is
// U+0100 + (b - 0x80), whose low seven bits again spell an ASCII character, so that a parser
// judging only the low byte is caught at once; 0xFF and the two bytes after it make any code unit.

#include "platform/spinedit/SpinValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::u16string decode(const std::uint8_t *data, std::size_t size) {
    std::u16string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] < 0x80) {
            text.push_back(char16_t(data[i]));
        } else if (data[i] != 0xFF || i + 2 >= size) {
            text.push_back(char16_t(0x100 + (data[i] & 0x7F)));
        } else {
            text.push_back(char16_t(data[i + 1] << 8 | data[i + 2]));
            i += 2;
        }
    }
    return text;
}

bool isDecimal(char c) {
    return c >= '0' && c <= '9';
}

bool isHex(char c) {
    return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (isDecimal(c))
        return c - '0';
    return (c >= 'a' ? c - 'a' : c - 'A') + 10;
}

// The rule read step by step on a narrow copy: trim, split off the prefix or sign, check the
// characters, drop leading zeros, then judge the range by the number of digits left before
// summing them in 64 bits, where nothing can overflow.
std::int32_t reference(const std::u16string &text) {
    std::string s;
    for (const char16_t c : text) {
        if (c > 0x7F) // every character of a number is ASCII
            return 0;
        s.push_back(char(c));
    }
    const std::size_t start = s.find_first_not_of(' ');
    s = start == std::string::npos ? std::string() : s.substr(start);

    bool hex = false;
    bool negative = false;
    if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0) {
        hex = true;
        s = s.substr(2);
    } else if (!s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X')) {
        hex = true;
        s = s.substr(1);
    } else if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s = s.substr(1);
    }

    if (s.empty())
        return 0;
    for (const char c : s)
        if (!(hex ? isHex(c) : isDecimal(c)))
            return 0;
    while (s.size() > 1 && s[0] == '0')
        s = s.substr(1);

    if (hex) {
        if (s.size() > 8)
            return 0;
        std::uint64_t pattern = 0;
        for (const char c : s)
            pattern = pattern * 16 + std::uint64_t(hexValue(c));
        return std::int32_t(std::uint32_t(pattern));
    }
    if (s.size() > 10)
        return 0;
    std::int64_t number = 0;
    for (const char c : s)
        number = number * 10 + (c - '0');
    if (negative)
        number = -number;
    if (number < -2147483648LL || number > 2147483647LL)
        return 0;
    return std::int32_t(number);
}

void check(bool ok, const char *what, const std::u16string &text, std::int32_t got,
           std::int32_t want) {
    if (ok)
        return;
    std::fprintf(stderr, "%s: got %d, want %d for code units", what, int(got), int(want));
    for (const char16_t c : text)
        std::fprintf(stderr, " %04X", unsigned(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

std::u16string widen(const std::string &s) {
    return {s.begin(), s.end()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::u16string text = decode(data, size);
    const std::int32_t got = spinValue(text);
    const std::int32_t want = reference(text);
    check(got == want, "spinValue disagrees with the reference", text, got, want);

    // Numbers written the ordinary ways read back as themselves.
    if (size >= 4) {
        const std::uint32_t bits = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                                   std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
        const auto number = std::int32_t(bits);
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", unsigned(bits));
        const std::u16string decimal = widen(std::to_string(number));
        check(spinValue(decimal) == number, "decimal round trip", decimal, spinValue(decimal),
              number);
        const std::u16string written = widen(hex);
        check(spinValue(written) == number, "hex round trip", written, spinValue(written), number);
    }
    return 0;
}
