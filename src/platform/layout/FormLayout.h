#pragma once

#include "platform/controls/TFont.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>

#include <cstdint>
#include <span>

class TForm;

// A form's layout as a table: the window's settings and one row per component, made by the
// makers at the end.

// One component of a form's layout, the way a form file stores it. Only the fields that the
// component's kind uses are read.
struct Component {
    enum class Kind { Image, Label, Panel, Button, SpinEdit, Timer };
    // Sets the form's reference to the component just created, and calls a form's handler.
    using Binder = void (*)(TForm &form, QObject *component);
    using Handler = void (*)(TForm &form, QObject *sender);

    Kind kind;
    const char *name;   // object name; empty for a component the form keeps no reference to
    const char *key;    // how children name this component as their parent
    const char *parent; // key of the parent panel; empty for the window itself
    QRect box;
    const char *caption = "";      // UTF-8
    const TFont *font = nullptr;   // the label's own font; the others take the window's
    const char *focusControl = ""; // the name of the control a label is the caption of
    int tabOrder = -1;
    QImage (*picture)() = nullptr;
    struct {
        std::int32_t increment, minValue, maxValue, value;
    } spin{};
    struct {
        bool enabled;
        std::uint32_t interval;
    } timer{};
    Binder bind = nullptr;
    Handler handler = nullptr;
};

// What assistive technology reads for a component that shows no text of its own (UTF-8).
struct ComponentWords {
    const char *component; // its name in the layout, or the key of a panel that has none
    const char *name;
    const char *description;
};

// What the news of the form's status line calls a place of pictures, by the place's first picture.
struct PlaceWords {
    const char *component;
    const char *name;
};

// The sentences of the form's status line for assistive technology (UTF-8).
struct StatusWords {
    const char *running = nullptr; // %1 stands for the period in milliseconds
    const char *stopped = nullptr;
    const char *stalled = nullptr;     // running with a period of 0
    const char *change = nullptr;      // %1 for the places, %2 for their colour
    const char *also = nullptr;        // between two places of one change
    const char *between = nullptr;     // between two changes of one piece of news
    const char *periodTimer = nullptr; // the name of the timer whose interval is the period
    std::span<const PlaceWords> places = {};
};

// The window's own settings.
struct FormSettings {
    const char *caption;
    QRect outerFrame; // outer position and size, frame and caption bar included
    QColor colour;
    const TFont *font;
    int pixelsPerInch; // the density the layout is stated for
    int textHeight;    // the height of "0" in the window font at that density
    Component::Handler onCreate;
    std::span<const ComponentWords> words = {};
    StatusWords status = {};
};

// The rows of a layout table, one maker per kind.
constexpr Component image(const char *name, const char *parent, QRect box, QImage (*picture)(),
                          Component::Binder bind) {
    return {.kind = Component::Kind::Image,
            .name = name,
            .key = name,
            .parent = parent,
            .box = box,
            .picture = picture,
            .bind = bind};
}

constexpr Component label(const char *name, const char *parent, QRect box, const char *caption,
                          const TFont &font, Component::Binder bind,
                          const char *focusControl = "") {
    return {.kind = Component::Kind::Label,
            .name = name,
            .key = name,
            .parent = parent,
            .box = box,
            .caption = caption,
            .font = &font,
            .focusControl = focusControl,
            .bind = bind};
}

// A panel without a name is known in the table by `key` alone.
constexpr Component panel(const char *name, const char *key, const char *parent, QRect box,
                          int tabOrder, Component::Binder bind) {
    return {.kind = Component::Kind::Panel,
            .name = name,
            .key = key,
            .parent = parent,
            .box = box,
            .tabOrder = tabOrder,
            .bind = bind};
}

constexpr Component button(const char *name, const char *parent, QRect box, const char *caption,
                           int tabOrder, Component::Binder bind, Component::Handler onClick) {
    return {.kind = Component::Kind::Button,
            .name = name,
            .key = name,
            .parent = parent,
            .box = box,
            .caption = caption,
            .tabOrder = tabOrder,
            .bind = bind,
            .handler = onClick};
}

constexpr Component spinEdit(const char *name, const char *parent, QRect box,
                             decltype(Component::spin) settings, int tabOrder,
                             Component::Binder bind, Component::Handler onChange) {
    return {.kind = Component::Kind::SpinEdit,
            .name = name,
            .key = name,
            .parent = parent,
            .box = box,
            .tabOrder = tabOrder,
            .spin = settings,
            .bind = bind,
            .handler = onChange};
}

constexpr Component timer(const char *name, decltype(Component::timer) settings,
                          Component::Binder bind, Component::Handler onTimer) {
    return {.kind = Component::Kind::Timer,
            .name = name,
            .key = name,
            .parent = "",
            .box = {},
            .timer = settings,
            .bind = bind,
            .handler = onTimer};
}
