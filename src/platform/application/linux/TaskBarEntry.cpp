#include "platform/application/TaskBarEntry.h"

#include "platform/controls/TForm.h"

#include <QPointer>

// An X task bar names a window by its icon name when it has one: the title goes there, the
// caption stays the window's. X launchers ask nothing of how the window first shows.
struct TaskBarEntry::Native {
    QPointer<TForm> form;
};

TaskBarEntry::TaskBarEntry(TForm &mainForm, const QString &title)
    : native_(std::make_unique<Native>(Native{&mainForm})) {
    mainForm.setWindowIconText(title);
}

TaskBarEntry::~TaskBarEntry() = default;

void TaskBarEntry::showMainForm() {
    if (native_->form)
        native_->form->showAtDesignedPlace();
}
