/*
 * Joins the words stored with the layout to the objects built from it, for assistive technology to
 * read. makeFormStatus() turns the status words into a FormStatus, and
 * describeForAssistiveTechnology() then names the widgets, ties labels to their controls and hands
 * that status its timers and places. It looks objects up in the finished list, so it has to run
 * after the components are built.
 */
#include "platform/layout/AccessibilityWiring.h"

#include "platform/accessibility/FormStatus.h"
#include "platform/accessibility/TImageAccessible.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/timers/TTimer.h"

namespace {

QString sentence(const char *utf8) {
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Each named place with its pictures.
std::vector<FormStatus::Place> places(const BuiltComponents &built, const StatusWords &words) {
    std::vector<FormStatus::Place> found;
    for (const PlaceWords &place : words.places) {
        // A place whose component was not built, or is not a picture, is left out of the list.
        const auto *first = qobject_cast<const TImage *>(findBuilt(built, place.component));
        if (!first)
            continue;
        FormStatus::Place named{sentence(place.name), {}};
        for (const TImage *picture : TImageAccessible::placeOf(first))
            named.pictures.push_back(picture);
        found.push_back(std::move(named));
    }
    return found;
}

} // namespace

FormStatus *makeFormStatus(TForm &form, const StatusWords &words) {
    return new FormStatus(&form, {.running = sentence(words.running),
                                  .stopped = sentence(words.stopped),
                                  .stalled = sentence(words.stalled),
                                  .change = sentence(words.change),
                                  .also = sentence(words.also),
                                  .between = sentence(words.between)});
}

void describeForAssistiveTechnology(const BuiltComponents &built, const FormSettings &settings,
                                    FormStatus &status) {
    // Looked up by key rather than by name, so that a panel without a name can be described too.
    for (const ComponentWords &words : settings.words)
        if (auto *widget = qobject_cast<QWidget *>(findBuiltByKey(built, words.component))) {
            widget->setAccessibleName(QString::fromUtf8(words.name));
            widget->setAccessibleDescription(QString::fromUtf8(words.description));
        }
    std::vector<const TTimer *> timers;
    for (const BuiltComponent &item : built) {
        // With the whole list built, a label may name a control that comes after it. An empty name
        // finds nothing and leaves the label with no control.
        if (auto *label = qobject_cast<TLabel *>(item.object))
            label->setFocusControl(
                qobject_cast<QWidget *>(findBuilt(built, item.component->focusControl)));
        if (auto *timer = qobject_cast<TTimer *>(item.object))
            timers.push_back(timer);
    }
    // findBuilt() reads the first character of the name, so a null has to become an empty string,
    // which yields a null timer.
    const char *periodTimer = settings.status.periodTimer ? settings.status.periodTimer : "";
    status.watch(std::move(timers), qobject_cast<TTimer *>(findBuilt(built, periodTimer)),
                 places(built, settings.status));
}
