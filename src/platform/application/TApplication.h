#pragma once

#include <QApplication>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>

#include "platform/controls/TForm.h"

class TaskBarEntry;

// The application object: its title and icon, the main window, the event loop, and the error
// box that reports an exception raised by any event handler without ending the program. It
// gives Qt its settings (QtSettings) as it is made; the rest of what the process needs before
// Qt starts is main's to do.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int argc, char **argv);
    ~TApplication() override;

    QString title() const { return title_; }

    // Creates a form hidden from its layout, runs its creation handler, and makes the first form
    // created the main window.
    template <class Form> void createForm(Form *&reference) {
        reference = new Form();
        adoptForm(reference);
    }

    // Shows the main window and delivers events until it is closed; the exit code is then 0. A
    // session's end (SessionServices) closes the main window meanwhile, as its close
    // box does.
    int run();

    // Reports an exception that a handler let escape, in the error box.
    void showException(const std::exception &error);

    // The executable's file name, without directory, cut before its first full stop, with every
    // character after the first in lower case.
    static QString titleFromExecutable(const QString &path);
    // The error box's text: the message with a full stop, unless it is empty or ends in a
    // character whose code is at or below that of the full stop.
    static QString errorBoxText(const QString &message);

    // How the error box is shown: a modal message box by default; tests replace it.
    using ErrorReporter = std::function<void(const QString &caption, const QString &text)>;
    static void setErrorReporter(ErrorReporter reporter);

private:
    void adoptForm(TForm *form);
    // Closes the main window, and first an error box open over it, as if dismissed.
    void endSession();

    QString title_;
    QPointer<TForm> mainForm_;                   // owned, unless someone deletes it first
    std::unique_ptr<TaskBarEntry> taskBarEntry_; // the main form's, outlived by it
};

// The one application object of the program.
extern TApplication *Application;
