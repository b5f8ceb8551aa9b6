/*
 * Presents a spin edit to assistive technology as one control that has both a number and editable
 * text. Reading or changing the number goes to the TSpinEdit itself, while calls about characters,
 * cursor and selection are handed to the accessible interface of its inner editor, looked up
 * afresh each time. Changes of the number requested by a client run inside deliverEvent. The name
 * and the label relation share one search of the window for a caption that claims this control.
 */
#include "platform/TSpinEditAccessible.h"

#include "platform/Events.h"
#include "platform/TSpinEdit.h"

#include <QLineEdit>

TSpinEditAccessible::TSpinEditAccessible(TSpinEdit *spin)
    : QAccessibleWidget(spin, QAccessible::SpinBox) {}

void TSpinEditAccessible::valueChanged(TSpinEdit *spin) {
    // With no client listening, the value is not even read and no event is built.
    if (!QAccessible::isActive())
        return;
    // The event can live on the stack, because updateAccessibility does not take ownership of it.
    QAccessibleValueChangeEvent event(spin, spin->value());
    QAccessible::updateAccessibility(&event);
}

TSpinEdit *TSpinEditAccessible::spin() const {
    // The constructor accepts nothing but a TSpinEdit, so the cast restores the type that widget()
    // has widened.
    return static_cast<TSpinEdit *>(widget());
}

QAccessibleTextInterface *TSpinEditAccessible::field() const {
    // Qt keeps one interface per object and owns it, so the result is borrowed and must not be
    // deleted.
    QAccessibleInterface *editor = QAccessible::queryAccessibleInterface(spin()->editor());
    return editor ? editor->textInterface() : nullptr;
}

// The link is stored on the caption's side only, so it has to be found backwards. findChildren
// descends through nested containers, and the first match wins. Comparing pointers works because
// Qt hands out the same cached interface for this control each time.
QAccessibleInterface *TSpinEditAccessible::label() const {
    // Whichever control of the window says it is our label.
    for (QWidget *control : widget()->window()->findChildren<QWidget *>()) {
        QAccessibleInterface *candidate = QAccessible::queryAccessibleInterface(control);
        if (candidate && candidate->role() == QAccessible::StaticText)
            for (const auto &[target, relation] : candidate->relations(QAccessible::Labelled))
                if (target == this)
                    return candidate;
    }
    // Without a caption, text() falls back to an empty name and relations() to an empty list.
    return nullptr;
}

void *TSpinEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
    case QAccessible::ValueInterface:
        // The result travels as void *, so the cast must come first: each base class sits at its
        // own address inside this object, and a bare `this` would point to the wrong one.
        return static_cast<QAccessibleValueInterface *>(this);
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface *>(this);
    default:
        // The action interface is among those the base class supplies.
        return QAccessibleWidget::interface_cast(type);
    }
}

QString TSpinEditAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name:
        // A name set explicitly on the widget wins over any caption.
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        if (const QAccessibleInterface *caption = label())
            return caption->text(QAccessible::Name).trimmed();
        return {};
    case QAccessible::Value:
        // This is the value as text; currentValue() gives the number.
        return spin()->text();
    default:
        return QAccessibleWidget::text(kind);
    }
}

QAccessible::State TSpinEditAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    return state;
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
TSpinEditAccessible::relations(QAccessible::Relation match) const {
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> found;
    // The argument is a set of flags, so it is tested by bit. The window is searched only when
    // labels are wanted.
    if (match & QAccessible::Label)
        if (QAccessibleInterface *caption = label())
            found.append({caption, QAccessible::Label});
    return found;
}

QStringList TSpinEditAccessible::actionNames() const {
    // Each name added here needs its branch in doAction() and keyBindingsForAction(), or it would
    // fall through to the base class.
    return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
}

void TSpinEditAccessible::doAction(const QString &actionName) {
    // Asked over the bus, outside any event of ours: report a failed change here.
    if (actionName == increaseAction())
        deliverEvent([this] { spin()->step(SpinDirection::Up); });
    else if (actionName == decreaseAction())
        deliverEvent([this] { spin()->step(SpinDirection::Down); });
    else
        QAccessibleWidget::doAction(actionName);
}

// These strings only tell a client which keys to announce; they bind nothing.
QStringList TSpinEditAccessible::keyBindingsForAction(const QString &actionName) const {
    if (actionName == increaseAction())
        return {QStringLiteral("Up")};
    if (actionName == decreaseAction())
        return {QStringLiteral("Down")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

QVariant TSpinEditAccessible::currentValue() const {
    return spin()->value();
}

void TSpinEditAccessible::setCurrentValue(const QVariant &value) {
    // QVariant rounds a fractional number, so 7.6 asks for 8, and a value that cannot be converted
    // arrives as 0.
    deliverEvent([this, value] { spin()->setValue(value.toInt()); });
}

QVariant TSpinEditAccessible::maximumValue() const {
    // An invalid QVariant says that there is no limit, which no number could express.
    return spin()->bounded() ? QVariant(spin()->maxValue()) : QVariant();
}

QVariant TSpinEditAccessible::minimumValue() const {
    return spin()->bounded() ? QVariant(spin()->minValue()) : QVariant();
}

QVariant TSpinEditAccessible::minimumStepSize() const {
    return spin()->increment();
}

void TSpinEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
    field()->selection(selectionIndex, startOffset, endOffset);
}

int TSpinEditAccessible::selectionCount() const {
    return field()->selectionCount();
}

void TSpinEditAccessible::addSelection(int startOffset, int endOffset) {
    field()->addSelection(startOffset, endOffset);
}

void TSpinEditAccessible::removeSelection(int selectionIndex) {
    field()->removeSelection(selectionIndex);
}

void TSpinEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    field()->setSelection(selectionIndex, startOffset, endOffset);
}

int TSpinEditAccessible::cursorPosition() const {
    return field()->cursorPosition();
}

void TSpinEditAccessible::setCursorPosition(int position) {
    field()->setCursorPosition(position);
}

// Unlike the overload taking a kind, this one returns a range of the editor's characters.
QString TSpinEditAccessible::text(int startOffset, int endOffset) const {
    return field()->text(startOffset, endOffset);
}

QString TSpinEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                              int *startOffset, int *endOffset) const {
    return field()->textBeforeOffset(offset, type, startOffset, endOffset);
}

QString TSpinEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                             int *startOffset, int *endOffset) const {
    return field()->textAfterOffset(offset, type, startOffset, endOffset);
}

QString TSpinEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                          int *startOffset, int *endOffset) const {
    return field()->textAtOffset(offset, type, startOffset, endOffset);
}

int TSpinEditAccessible::characterCount() const {
    return field()->characterCount();
}

// The rectangle is in screen coordinates, as is the point given to offsetAtPoint(), so neither
// needs shifting from the editor to the spin edit.
QRect TSpinEditAccessible::characterRect(int offset) const {
    return field()->characterRect(offset);
}

int TSpinEditAccessible::offsetAtPoint(const QPoint &point) const {
    return field()->offsetAtPoint(point);
}

void TSpinEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    field()->scrollToSubstring(startIndex, endIndex);
}

QString TSpinEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const {
    return field()->attributes(offset, startOffset, endOffset);
}
