#include "platform/AccessibleFactory.h"

#include "platform/FormStatus.h"
#include "platform/FormStatusAccessible.h"
#include "platform/TForm.h"
#include "platform/TFormAccessible.h"
#include "platform/TImage.h"
#include "platform/TImageAccessible.h"
#include "platform/TLabel.h"
#include "platform/TLabelAccessible.h"
#include "platform/TSpinEdit.h"
#include "platform/TSpinEditAccessible.h"

#include <QAccessible>

namespace {

template <typename Kind, typename Interface> QAccessibleInterface *make(QObject *object) {
    return new Interface(static_cast<Kind *>(object));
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
        return true;
    }();
    (void)installed;
}
