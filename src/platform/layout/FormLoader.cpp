#include "platform/layout/FormLoader.h"

#include "platform/accessibility/AccessibleFactory.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TPanel.h"
#include "platform/spinedit/TSpinEdit.h"
#include "platform/timers/TTimer.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Kind = Component::Kind;

// Delivers one event to a handler of the form; the form's status then reads what it changed.
void deliver(TForm &form, FormStatus *status, Component::Handler handler, QObject *sender) {
    deliverEvent([&] { handler(form, sender); });
    status->refresh();
}

bool hasSystemWindow(Kind kind) {
    return kind == Kind::Panel || kind == Kind::Button || kind == Kind::SpinEdit;
}

struct Loaded {
    const Component *component;
    QObject *object;
    std::vector<int> tabPath; // the tab orders from the window down to this control
};

QObject *create(TForm &form, FormStatus *status, const Component &c, QWidget *parent) {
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
        if (c.handler)
            QObject::connect(button, &TButton::clicked, button,
                             [&form, status, handler = c.handler, button] {
                                 deliver(form, status, handler, button);
                             });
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
            spin->setOnChange([&form, status, handler = c.handler](QObject *sender) {
                deliver(form, status, handler, sender);
            });
        return spin;
    }
    case Kind::Timer: {
        auto *timer = new TTimer(&form);
        timer->setInterval(c.timer.interval);
        timer->setEnabled(c.timer.enabled);
        if (c.handler)
            timer->setOnTimer([&form, status, handler = c.handler](QObject *sender) {
                deliver(form, status, handler, sender);
            });
        return timer;
    }
    }
    return nullptr;
}

void rescaleControls(std::vector<Loaded> &loaded, int pixelsPerInch, int num, int den) {
    for (Loaded &item : loaded) {
        auto *widget = qobject_cast<QWidget *>(item.object);
        if (!widget)
            continue;
        QRect box = scaleBox(widget->geometry(), num, den);
        if (auto *spin = qobject_cast<TSpinEdit *>(widget))
            box.setHeight(spin->sizeHint().height());
        widget->setGeometry(box);
        if (item.component->font)
            widget->setFont(
                rescaleLabelFont(*item.component->font, pixelsPerInch, num, den).toQFont());
    }
}

// By the key children name a component by, which is its name but for the one unnamed panel.
QObject *findByKey(const std::vector<Loaded> &loaded, const char *key) {
    for (const Loaded &item : loaded)
        if (std::strcmp(item.component->key, key) == 0)
            return item.object;
    return nullptr;
}

QObject *find(const std::vector<Loaded> &loaded, const char *name) {
    if (*name == '\0')
        return nullptr;
    for (const Loaded &item : loaded)
        if (std::strcmp(item.component->name, name) == 0)
            return item.object;
    return nullptr;
}

// What assistive technology needs beyond what the controls show: the words for the pictures,
// the labels' controls, and the timers that the status reads.
void describe(std::vector<Loaded> &loaded, const FormSettings &settings, FormStatus &status) {
    for (const ComponentWords &words : settings.words)
        if (auto *widget = qobject_cast<QWidget *>(findByKey(loaded, words.component))) {
            widget->setAccessibleName(QString::fromUtf8(words.name));
            widget->setAccessibleDescription(QString::fromUtf8(words.description));
        }
    std::vector<const TTimer *> timers;
    for (const Loaded &item : loaded) {
        if (auto *label = qobject_cast<TLabel *>(item.object))
            label->setFocusControl(
                qobject_cast<QWidget *>(find(loaded, item.component->focusControl)));
        if (auto *timer = qobject_cast<TTimer *>(item.object))
            timers.push_back(timer);
    }
    const char *periodTimer = settings.status.periodTimer ? settings.status.periodTimer : "";
    status.watch(std::move(timers), qobject_cast<TTimer *>(find(loaded, periodTimer)));
}

void setTabChain(std::vector<Loaded> &loaded) {
    std::vector<QWidget *> chain;
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const Loaded &a, const Loaded &b) { return a.tabPath < b.tabPath; });
    for (const Loaded &item : loaded) {
        auto *widget = qobject_cast<QWidget *>(item.object);
        if (widget && (widget->focusPolicy() & Qt::TabFocus))
            chain.push_back(widget);
    }
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    if (!chain.empty())
        chain.front()->setFocus(Qt::OtherFocusReason);
}

} // namespace

QRect scaleBox(const QRect &box, int num, int den) {
    const int left = scaleRounded(box.left(), num, den);
    const int top = scaleRounded(box.top(), num, den);
    const int right = scaleRounded(box.left() + box.width(), num, den);
    const int bottom = scaleRounded(box.top() + box.height(), num, den);
    return QRect(left, top, right - left, bottom - top);
}

TFont rescaleLabelFont(const TFont &font, int pixelsPerInch, int num, int den) {
    const int points = scaleRounded(font.height, 72, pixelsPerInch);
    const int scaledPoints = scaleRounded(points, num, den);
    const int height = scaleRounded(scaledPoints, pixelsPerInch, 72);
    return font.scaled(height, font.height);
}

DensityAdaptation adaptToDensity(const FormSettings &settings, int pixelsPerInch) {
    TFont font = *settings.font;
    if (pixelsPerInch != settings.pixelsPerInch)
        font = font.scaled(pixelsPerInch, settings.pixelsPerInch);
    return {font, QFontMetrics(font.toQFont()).height()};
}

void loadForm(TForm &form, const FormSettings &settings, std::span<const Component> components) {
    installAccessibleFactory();
    form.setWindowTitle(QString::fromUtf8(settings.caption));
    form.setDesignedFrame(settings.outerFrame);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, settings.colour);
    form.setPalette(palette);
    form.setFont(settings.font->toQFont());
    if (settings.onCreate)
        form.setOnCreate(
            [&form, handler = settings.onCreate](QObject *sender) { handler(form, sender); });

    auto *status = new FormStatus(&form, settings.status);
    std::map<std::string, QWidget *> parents;
    std::map<std::string, std::vector<int>> parentTabPaths;
    std::vector<Loaded> loaded;
    for (const Component &c : components) {
        const std::string parentKey = c.parent;
        QWidget *parent = parentKey.empty() ? form.clientArea() : parents.at(parentKey);
        QObject *object = create(form, status, c, parent);
        object->setObjectName(QString::fromLatin1(c.name));
        std::vector<int> tabPath =
            parentKey.empty() ? std::vector<int>{} : parentTabPaths.at(parentKey);
        if (auto *widget = qobject_cast<QWidget *>(object)) {
            widget->setGeometry(c.box);
            tabPath.push_back(c.tabOrder);
            if (c.kind == Kind::Panel) {
                parents[c.key] = widget;
                parentTabPaths[c.key] = tabPath;
            }
        }
        if (c.bind)
            c.bind(form, object);
        loaded.push_back({&c, object, tabPath});
    }

    const int pixelsPerInch = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    const DensityAdaptation density = adaptToDensity(settings, pixelsPerInch);
    form.setPixelsPerInch(pixelsPerInch);
    form.setFont(density.windowFont.toQFont());
    if (density.textHeight != settings.textHeight)
        rescaleControls(loaded, pixelsPerInch, density.textHeight, settings.textHeight);
    for (const Loaded &item : loaded)
        if (auto *label = qobject_cast<TLabel *>(item.object))
            label->autoSize();

    // Controls with a system window of their own lie above labels and pictures.
    for (const Loaded &item : loaded)
        if (hasSystemWindow(item.component->kind))
            static_cast<QWidget *>(item.object)->raise();
    describe(loaded, settings, *status);
    setTabChain(loaded);
    form.fitExtentToControls();
}
