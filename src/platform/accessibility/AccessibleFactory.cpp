#include "platform/accessibility/AccessibleFactory.h"

#include "platform/accessibility/FormStatus.h"
#include "platform/accessibility/FormStatusAccessible.h"
#include "platform/accessibility/PartEvents.h"
#include "platform/accessibility/SpinEditNews.h"
#include "platform/accessibility/TFormAccessible.h"
#include "platform/accessibility/TImageAccessible.h"
#include "platform/accessibility/TLabelAccessible.h"
#include "platform/accessibility/TSpinEditAccessible.h"
#include "platform/accessibility/VisibilityNews.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TPanel.h"
#include "platform/spinedit/TSpinEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

template <typename Kind, typename Interface> QAccessibleInterface *make(QObject *object) {
    return new Interface(static_cast<Kind *>(object));
}

// A panel is a named group of the controls on it; Qt's default would be an unnamed filler.
QAccessibleInterface *makePanel(QObject *object) {
    return new QAccessibleWidget(static_cast<TPanel *>(object), QAccessible::Grouping);
}

struct Entry {
    const char *className;
    QAccessibleInterface *(*make)(QObject *object);
};

// Qt asks with each class name from the object's own up to QObject, so a subclass (the main
// window's form class) finds the interface of its kind.
constexpr Entry kinds[] = {
    {"TLabel", make<TLabel, TLabelAccessible>},
    {"TImage", make<TImage, TImageAccessible>},
    {"TSpinEdit", make<TSpinEdit, TSpinEditAccessible>},
    {"TForm", make<TForm, TFormAccessible>},
    {"TPanel", makePanel},
    {"FormStatus", make<FormStatus, FormStatusAccessible>},
};

QAccessibleInterface *platformAccessible(const QString &className, QObject *object) {
    for (const Entry &kind : kinds)
        if (className == QLatin1String(kind.className))
            return kind.make(object);
    return nullptr;
}

} // namespace

void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(platformAccessible);
        // Each comes in front of those before it: the spin button's news is cut last, once
        // its field's news is told as its own.
        SpinEditNews::install();
        PartEvents::install();
        VisibilityNews::install();
        return true;
    }();
    (void)installed;
}
