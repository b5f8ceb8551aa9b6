#include "platform/application/ShippedFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

namespace shippedFonts {

void add() {
    // Windows has none of the DejaVu stand-ins: they are in a folder beside the program.
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString &file : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(folder.filePath(file));
}

} // namespace shippedFonts
