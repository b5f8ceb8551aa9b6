#include "platform/spinedit/SpinValue.h"

#include <optional>

namespace {

std::optional<unsigned> decimalDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return unsigned(c - u'0');
    return std::nullopt;
}

std::optional<unsigned> hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return unsigned(c - u'0');
    if (c >= u'a' && c <= u'f')
        return unsigned(c - u'a' + 10);
    if (c >= u'A' && c <= u'F')
        return unsigned(c - u'A' + 10);
    return std::nullopt;
}

// Reads the whole of `digits` in `base`, or nothing if it is empty, holds another character or
// exceeds `limit`. The check before each digit keeps the accumulator from ever passing the limit.
template <typename Digit>
std::optional<std::uint32_t> readDigits(std::u16string_view digits, std::uint32_t base,
                                        std::uint32_t limit, Digit digit) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t number = 0;
    for (const char16_t c : digits) {
        const std::optional<unsigned> d = digit(c);
        if (!d || number > (limit - *d) / base)
            return std::nullopt;
        number = number * base + *d;
    }
    return number;
}

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::int32_t spinValue(std::u16string_view text) {
    const std::size_t start = text.find_first_not_of(u' ');
    if (start == std::u16string_view::npos)
        return 0;
    text.remove_prefix(start);

    std::size_t prefix = 0;
    if (startsWith(text, u"0x") || startsWith(text, u"0X"))
        prefix = 2;
    else if (text.front() == u'$' || text.front() == u'x' || text.front() == u'X')
        prefix = 1;
    if (prefix != 0) {
        const auto pattern = readDigits(text.substr(prefix), 16, UINT32_MAX, hexDigit);
        return pattern ? static_cast<std::int32_t>(*pattern) : 0;
    }

    const bool negative = text.front() == u'-';
    if (negative || text.front() == u'+')
        text.remove_prefix(1);
    // The magnitude of INT32_MIN is one more than that of INT32_MAX.
    const std::uint32_t limit = negative ? std::uint32_t(INT32_MAX) + 1 : std::uint32_t(INT32_MAX);
    const auto magnitude = readDigits(text, 10, limit, decimalDigit);
    if (!magnitude)
        return 0;
    return static_cast<std::int32_t>(negative ? 0u - *magnitude : *magnitude);
}

std::int32_t spinStep(std::int32_t value, std::int32_t increment, SpinDirection direction) {
    // Unsigned arithmetic wraps by definition; the conversion back keeps the bit pattern.
    const auto v = static_cast<std::uint32_t>(value);
    const auto i = static_cast<std::uint32_t>(increment);
    return static_cast<std::int32_t>(direction == SpinDirection::Up ? v + i : v - i);
}
