#include "platform/application/QtTranslations.h"

#include <QLibraryInfo>

#include <cstring>

QtTranslations::QtTranslations(const QLocale &language, QObject *parent)
    : QTranslator(parent) {
    // Without a translation for the language (English, or none installed) Qt's English stands.
    (void)load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString QtTranslations::translate(const char *context, const char *sourceText,
                                  const char *disambiguation, int n) const {
    // Qt takes the application's layout direction from this one translated string.
    if (std::strcmp(context, "QGuiApplication") == 0 &&
        std::strcmp(sourceText, "QT_LAYOUT_DIRECTION") == 0)
        return QStringLiteral("LTR");
    return QTranslator::translate(context, sourceText, disambiguation, n);
}
