#pragma once

#include <QLocale>
#include <QTranslator>

// Qt's own texts (a line edit's context menu, a message box's buttons) in the session's language,
// from the translations installed with Qt. The window's layout reads left to right in every
// language: a right-to-left language translates Qt's texts without mirroring the window.
class QtTranslations : public QTranslator {
    Q_OBJECT
public:
    explicit QtTranslations(const QLocale &language = QLocale(), QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
};
