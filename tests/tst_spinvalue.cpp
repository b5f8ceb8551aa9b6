/*
 * Table-driven checks of two functions: spinValue, which reads a number from UTF-16 text, and
 * spinStep, which moves a number by an increment in a direction. Each data function fills a table,
 * and QtTest calls the matching test once per row, where QFETCH picks the columns up by name and
 * type. The rows pin down two opposite treatments of overflow: text outside the 32-bit range reads
 * as 0, while a step past either end wraps round.
 */
#include "platform/spinedit/SpinValue.h"

#include <QtTest>

#include <cstdint>
#include <limits>

// Lets a SpinDirection travel through the QVariant-based test table. It has to stand at global
// scope, ahead of the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(SpinDirection)

namespace {
constexpr std::int32_t smallest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();
} // namespace

class tst_SpinValue : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs a test with its table by the _data suffix, so the two names must change
    // together.
    void value_data();
    void value();
    void step_data();
    void step();
};

void tst_SpinValue::value_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // Decimal, with the sign and the spaces the rule allows.
    QTest::newRow("plain") << "400" << 400;
    QTest::newRow("leading spaces") << "   400" << 400;
    QTest::newRow("plus sign") << "+400" << 400;
    QTest::newRow("minus sign") << "-10" << -10;
    QTest::newRow("spaces then sign") << " -10" << -10;
    QTest::newRow("leading zeros") << "0000400" << 400;
    QTest::newRow("minus zero") << "-0" << 0;

    // The ends of the signed 32-bit range and just beyond.
    QTest::newRow("largest") << "2147483647" << largest;
    // Neither clamped to the largest nor wrapped to the smallest.
    QTest::newRow("largest + 1") << "2147483648" << 0;
    QTest::newRow("smallest") << "-2147483648" << smallest;
    QTest::newRow("smallest - 1") << "-2147483649" << 0;
    QTest::newRow("largest behind zeros") << "00000000002147483647" << largest;
    QTest::newRow("2^32 does not wrap to 0") << "4294967296" << 0;
    // 4294967696 - 4294967296 = 400, so a reader that kept just the low 32 bits would return a
    // plausible 400 here.
    QTest::newRow("2^32 + 400 does not wrap to 400") << "4294967696" << 0;
    QTest::newRow("beyond 64 bits") << "99999999999999999999999" << 0;

    // Hexadecimal behind each prefix, either case, as a two's-complement pattern.
    QTest::newRow("dollar") << "$1F" << 31;
    QTest::newRow("x") << "x1f" << 31;
    QTest::newRow("X") << "X1F" << 31;
    QTest::newRow("0x") << "0x1f" << 31;
    QTest::newRow("0X") << "0X1F" << 31;
    QTest::newRow("spaces then prefix") << "  $1F" << 31;
    QTest::newRow("all bits") << "0xFFFFFFFF" << -1;
    QTest::newRow("all bits, lower case") << "$ffffffff" << -1;
    QTest::newRow("sign bit") << "x80000000" << smallest;
    QTest::newRow("largest positive") << "0x7FFFFFFF" << largest;
    // Ten digits, yet the value fits: the limit is on the value, not on the number of digits.
    QTest::newRow("hex leading zeros") << "0x00000000FF" << 255;
    QTest::newRow("33 bits") << "0x100000000" << 0;
    QTest::newRow("2^32 + 0x10 does not wrap") << "$100000010" << 0;

    // Everything else reads as 0.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("spaces only") << "   " << 0;
    QTest::newRow("lone minus") << "-" << 0;
    QTest::newRow("lone plus") << "+" << 0;
    QTest::newRow("lone 0x") << "0x" << 0;
    QTest::newRow("lone dollar") << "$" << 0;
    QTest::newRow("decimal separator") << "4.5" << 0;
    QTest::newRow("decimal comma") << "4,5" << 0;
    QTest::newRow("trailing space") << "400 " << 0;
    QTest::newRow("tab before") << "\t400" << 0;
    QTest::newRow("no-break space before") << QString(QChar(0x00A0)) + "400" << 0;
    QTest::newRow("space after sign") << "- 10" << 0;
    QTest::newRow("two signs") << "+-10" << 0;
    QTest::newRow("sign before hex") << "-0x10" << 0;
    QTest::newRow("plus before hex") << "+$10" << 0;
    QTest::newRow("sign after prefix") << "0x-10" << 0;
    QTest::newRow("hex digit in decimal") << "1F" << 0;
    QTest::newRow("not a hex digit") << "0x1G" << 0;
    QTest::newRow("two prefixes") << "$0x10" << 0;
    QTest::newRow("letter after digits") << "400a" << 0;
    // Unicode classes these as decimal digits too, so a test such as QChar::isDigit would let them
    // through.
    QTest::newRow("fullwidth digits") << QString::fromUtf16(u"\uFF14\uFF10\uFF10") << 0;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf16(u"\u0664\u0660\u0660") << 0;
    // Code units whose low byte is an ASCII digit must not pass for that digit.
    QTest::newRow("U+0134 U+0130") << QString::fromUtf16(u"\u0134\u0130") << 0;
    QTest::newRow("NUL before digits") << QString(QChar(0)) + "400" << 0;
}

void tst_SpinValue::value() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    // The view borrows the buffer of text, which must outlive it. The length is passed explicitly
    // because the row with a leading NUL would otherwise end before its first digit.
    const std::u16string_view view(reinterpret_cast<const char16_t *>(text.utf16()),
                                   std::size_t(text.size()));
    QCOMPARE(spinValue(view), expected);
}

void tst_SpinValue::step_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("increment");
    QTest::addColumn<SpinDirection>("direction");
    QTest::addColumn<int>("expected");

    QTest::newRow("up") << 400 << 10 << SpinDirection::Up << 410;
    QTest::newRow("down through 0") << 0 << 10 << SpinDirection::Down << -10;
    // 2147483647 + 10 = 2147483657, and less 2^32 that is -2147483639, or smallest + 9.
    QTest::newRow("up past the largest") << largest << 10 << SpinDirection::Up << smallest + 9;
    // -2147483648 - 10 = -2147483658, and plus 2^32 that is 2147483638, or largest - 9.
    QTest::newRow("down past the smallest") << smallest << 10 << SpinDirection::Down << largest - 9;
    QTest::newRow("negative increment up") << 0 << -10 << SpinDirection::Up << -10;
    // Subtracting the smallest number must not negate it first.
    QTest::newRow("down by the smallest") << 5 << smallest << SpinDirection::Down << smallest + 5;
}

void tst_SpinValue::step() {
    QFETCH(int, value);
    QFETCH(int, increment);
    QFETCH(SpinDirection, direction);
    QFETCH(int, expected);
    QCOMPARE(spinStep(value, increment, direction), expected);
}

// Creates no application object, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(tst_SpinValue)
#include "tst_spinvalue.moc"
