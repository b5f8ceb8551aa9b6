// Qt's own texts in the session's language, run in a Russian session: the spin box field's context
// menu reads as a stock line edit's does there, while the window keeps its captions and its
// left-to-right layout, also in the right-to-left languages.
#include "Unit1.h"
#include "platform/application/QtTranslations.h"
#include "platform/application/TApplication.h"

#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <memory>

class tst_Translations : public QObject {
    Q_OBJECT

private slots:
    void fieldMenuIsInTheSessionLanguage();
    void windowIsAsStatedInEveryLanguage_data();
    void windowIsAsStatedInEveryLanguage();
};

namespace {

// The menu's entries without their shortcuts, separators left out.
QStringList menuTexts(QMenu *menu) {
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

// The menu the spin box's field opens on a right click.
QStringList fieldMenuTexts(TForm1 *form) {
    const std::unique_ptr<QMenu> menu(form->SpinEdit1->editor()->createStandardContextMenu());
    return menuTexts(menu.get());
}

} // namespace

void tst_Translations::fieldMenuIsInTheSessionLanguage() {
    QCOMPARE(QLocale().language(), QLocale::Russian);
    TForm1 *form = nullptr;
    Application->createForm(form);
    const std::unique_ptr<TForm1> owner(form);
    QCOMPARE(fieldMenuTexts(form),
             QStringList({"&Отменить действие", "&Повторить действие", "&Вырезать", "&Копировать",
                          "В&ставить", "Удалить", "Выделить всё"}));
}

void tst_Translations::windowIsAsStatedInEveryLanguage_data() {
    QTest::addColumn<QString>("language"); // over the session's Russian; empty for none
    QTest::addColumn<QString>("selectAll");
    QTest::newRow("Russian session") << ""
                                     << "Выделить всё";
    QTest::newRow("Arabic") << "ar"
                            << "حدّد الكلّ";
    QTest::newRow("Hebrew") << "he"
                            << "בחר הכל";
}

void tst_Translations::windowIsAsStatedInEveryLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, selectAll);
    std::unique_ptr<QtTranslations> translations;
    if (!language.isEmpty()) {
        translations = std::make_unique<QtTranslations>(QLocale(language));
        QVERIFY(QCoreApplication::installTranslator(translations.get()));
    }
    TForm1 *form = nullptr;
    Application->createForm(form);
    const std::unique_ptr<TForm1> owner(form);
    // Qt's texts are that language's...
    QCOMPARE(fieldMenuTexts(form).last(), selectAll);
    // ...and the window is the one the layout states.
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QCOMPARE(form->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(form->SpinEdit1->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(form->windowTitle(), "Form1");
    QCOMPARE(form->Button1->text(), "Start");
    QCOMPARE(form->Button2->text(), "Stop");
    const std::pair<TLabel *, const char *> labels[] = {
        {form->Label1, "CPU"},
        {form->Label2, "PPI"},
        {form->Label3, "OBJ"},
        {form->Label4, "I8255"},
        {form->Label5, "D"},
        {form->Label6, "WR"},
        {form->Label7, "RD"},
        {form->Label8, "A1"},
        {form->Label9, "A0"},
        {form->Label10, "CS"},
        {form->Label11, "PC(4)"},
        {form->Label12, "PC(0)"},
        {form->Label13, "\"Управление\""},
        {form->Label14, "\"Готовность\""},
        {form->Label15, "Скорость обмена данных с объектом "},
    };
    for (const auto &[label, caption] : labels)
        QCOMPARE(label->caption(), QString::fromUtf8(caption));
}

int main(int argc, char *argv[]) {
    TApplication application(argc, argv);
    tst_Translations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"
