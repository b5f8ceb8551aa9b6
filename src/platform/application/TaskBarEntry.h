#pragma once

#include <QString>

#include <memory>

class TForm;

// The program's one task-bar entry, named by the application title and showing the application
// icon, whatever the main window's caption says; and the main window's first showing, as the
// launcher asked for it. Each system has its own file of this.
class TaskBarEntry {
public:
    TaskBarEntry(TForm &mainForm, const QString &title);
    ~TaskBarEntry();

    void showMainForm();

private:
    struct Native;
    std::unique_ptr<Native> native_;
};
