/*
 * Makes the live objects from the layout's rows in one pass, in the order of the rows. Each row's
 * object is created under its parent, named, placed if it is a widget, and recorded with its tab
 * path. Panels are also remembered by key, so that later rows can be put inside them. Handlers are
 * wrapped so that the caller's afterEvent follows each delivered event.
 */
#include "platform/layout/ComponentBuilder.h"

#include "platform/controls/TButton.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TPanel.h"
#include "platform/spinedit/TSpinEdit.h"
#include "platform/timers/Events.h"
#include "platform/timers/TTimer.h"

#include <map>
#include <string>

namespace {

using Kind = Component::Kind;
using AfterEvent = std::function<void()>;

// A handler of the form as a component's event: each event is delivered to it, and whatever
// follows events then runs.
TNotifyEvent bound(TForm &form, const AfterEvent &afterEvent, Component::Handler handler) {
    // The form is held by reference and must outlive the handler; afterEvent is copied, so it may
    // go once building ends.
    return [&form, afterEvent, handler](QObject *sender) {
        deliverEvent([&] { handler(form, sender); });
        if (afterEvent)
            afterEvent();
    };
}

QObject *create(TForm &form, const AfterEvent &afterEvent, const Component &c, QWidget *parent) {
    switch (c.kind) {
    case Kind::Image: {
        auto *image = new TImage(parent);
        if (c.picture)
            image->setPicture(c.picture());
        return image;
    }
    case Kind::Label: {
        auto *label = new TLabel(parent);
        label->setCaption(QString::fromUtf8(c.caption));
        label->setFont(c.font->toQFont());
        return label;
    }
    case Kind::Panel:
        return new TPanel(parent);
    case Kind::Button: {
        auto *button = new TButton(parent);
        button->setText(QString::fromUtf8(c.caption));
        // The button is also the connection's context, and is passed on as the sender the handler
        // expects.
        if (c.handler)
            QObject::connect(
                button, &TButton::clicked, button,
                [onClick = bound(form, afterEvent, c.handler), button] { onClick(button); });
        return button;
    }
    case Kind::SpinEdit: {
        auto *spin = new TSpinEdit(parent);
        spin->setIncrement(c.spin.increment);
        spin->setMinValue(c.spin.minValue);
        spin->setMaxValue(c.spin.maxValue);
        // The value goes in before the change event is bound, so loading fires no change.
        spin->setValue(c.spin.value);
        if (c.handler)
            spin->setOnChange(bound(form, afterEvent, c.handler));
        return spin;
    }
    case Kind::Timer: {
        // Owned by the form whatever parent the row names; not being a widget, it gets no box and
        // adds nothing to the tab path.
        auto *timer = new TTimer(&form);
        timer->setInterval(c.timer.interval);
        timer->setEnabled(c.timer.enabled);
        if (c.handler)
            timer->setOnTimer(bound(form, afterEvent, c.handler));
        return timer;
    }
    }
    return nullptr;
}

} // namespace

BuiltComponents buildComponents(TForm &form, std::span<const Component> components,
                                std::function<void()> afterEvent) {
    std::map<std::string, QWidget *> parents;
    std::map<std::string, std::vector<int>> parentTabPaths;
    BuiltComponents built;
    for (const Component &c : components) {
        const std::string parentKey = c.parent;
        // at() throws for an unknown key, so a panel's row must come before the rows of its
        // children, and only panels can be parents.
        QWidget *parent = parentKey.empty() ? form.clientArea() : parents.at(parentKey);
        QObject *object = create(form, afterEvent, c, parent);
        object->setObjectName(QString::fromLatin1(c.name));
        std::vector<int> tabPath =
            parentKey.empty() ? std::vector<int>{} : parentTabPaths.at(parentKey);
        if (auto *widget = qobject_cast<QWidget *>(object)) {
            widget->setGeometry(c.box);
            // A control with tab order 1 in a panel with tab order 2 on the window gets the path
            // {2, 1}.
            tabPath.push_back(c.tabOrder);
            if (c.kind == Kind::Panel) {
                parents[c.key] = widget;
                parentTabPaths[c.key] = tabPath;
            }
        }
        // By now the object has its name and box, but components from later rows do not exist yet.
        if (c.bind)
            c.bind(form, object);
        // Keeps a pointer to the row, so the layout's rows must outlive the result.
        built.push_back({&c, object, tabPath});
    }
    return built;
}
