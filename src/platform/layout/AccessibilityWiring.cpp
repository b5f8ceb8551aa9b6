#include "platform/layout/AccessibilityWiring.h"

#include "platform/accessibility/FormStatus.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TLabel.h"
#include "platform/timers/TTimer.h"

FormStatus *makeFormStatus(TForm &form, const StatusWords &words) {
    const auto sentence = [](const char *utf8) {
        return utf8 ? QString::fromUtf8(utf8) : QString();
    };
    return new FormStatus(&form, sentence(words.running), sentence(words.stopped));
}

void describeForAssistiveTechnology(const BuiltComponents &built, const FormSettings &settings,
                                    FormStatus &status) {
    for (const ComponentWords &words : settings.words)
        if (auto *widget = qobject_cast<QWidget *>(findBuiltByKey(built, words.component))) {
            widget->setAccessibleName(QString::fromUtf8(words.name));
            widget->setAccessibleDescription(QString::fromUtf8(words.description));
        }
    std::vector<const TTimer *> timers;
    for (const BuiltComponent &item : built) {
        if (auto *label = qobject_cast<TLabel *>(item.object))
            label->setFocusControl(
                qobject_cast<QWidget *>(findBuilt(built, item.component->focusControl)));
        if (auto *timer = qobject_cast<TTimer *>(item.object))
            timers.push_back(timer);
    }
    const char *periodTimer = settings.status.periodTimer ? settings.status.periodTimer : "";
    status.watch(std::move(timers), qobject_cast<TTimer *>(findBuilt(built, periodTimer)));
}
