#include "platform/controls/TFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>

#include <cstdlib>

namespace {

// Whether a face of exactly that family is installed. QFontDatabase::hasFamily() would first run
// the name through the whole font configuration as an alias, a pass of a few milliseconds at
// start-up; the installed families are listed once, and a face is asked about once.
bool isInstalled(const QString &family) {
    static QHash<QString, bool> installed;
    const auto known = installed.constFind(family);
    if (known != installed.cend())
        return *known;
    return *installed.insert(family,
                             QFontDatabase::families().contains(family, Qt::CaseInsensitive));
}

QFont fontOf(const QString &family, int pixelSize, bool bold) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

// The stated face is used only where its cell is the one the layout was measured in, which is
// the stand-in's at its size: a face of that name may be a different cut (Wine's bitmap "MS Sans
// Serif" has a 16-pixel cell at 11 pixels, where the layout's is 13).
bool hasTheStatedCell(const TFont &font) {
    static QHash<QString, bool> fits;
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(QLatin1String(font.name))
                            .arg(font.height)
                            .arg(QLatin1String(font.standInName))
                            .arg(font.standInPixelSize)
                            .arg(font.bold);
    const auto known = fits.constFind(key);
    if (known != fits.cend())
        return *known;
    const int cell =
        QFontMetrics(fontOf(QString::fromLatin1(font.name), font.height, font.bold)).height();
    const int statedCell = QFontMetrics(fontOf(QString::fromLatin1(font.standInName),
                                               font.standInPixelSize, font.bold))
                               .height();
    return *fits.insert(key, cell == statedCell);
}

} // namespace

int scaleRounded(int value, int num, int den) {
    const long long product = static_cast<long long>(value) * num;
    const long long half = std::llabs(den) / 2;
    const bool negative = (product < 0) != (den < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(den);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

TFont TFont::scaled(int num, int den) const {
    TFont font = *this;
    font.height = scaleRounded(height, num, den);
    font.standInPixelSize = scaleRounded(standInPixelSize, num, den);
    return font;
}

QFont TFont::toQFont() const {
    const bool available = isInstalled(QString::fromLatin1(name)) && hasTheStatedCell(*this);
    return available ? fontOf(QString::fromLatin1(name), height, bold)
                     : fontOf(QString::fromLatin1(standInName), standInPixelSize, bold);
}
