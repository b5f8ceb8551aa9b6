#include "platform/controls/TFont.h"

#include <QFontDatabase>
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
    const bool available = isInstalled(QString::fromLatin1(name));
    QFont font(QString::fromLatin1(available ? name : standInName));
    font.setPixelSize(available ? height : standInPixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}
