/*
 * Presents the spin edit and its inner field as one spin button. Value and stepping calls go to
 * the TSpinEdit, while text, caret and selection calls go to the accessible interface Qt gives the
 * field, with the same offsets. Calls that change the value or the text run inside deliverEvent;
 * queries and caret or selection moves do not. The name comes from the widget itself or from a
 * label found in the window.
 */
#include "platform/accessibility/TSpinEditAccessible.h"

#include "platform/spinedit/TSpinEdit.h"
#include "platform/timers/Events.h"

#include <QLineEdit>

TSpinEditAccessible::TSpinEditAccessible(TSpinEdit *spin)
    : QAccessibleWidget(spin, QAccessible::SpinBox) {}

TSpinEdit *TSpinEditAccessible::spin() const {
    return static_cast<TSpinEdit *>(widget());
}

// Looked up at each call and not kept, so no pointer to the field's interface can go stale here.
QAccessibleInterface *TSpinEditAccessible::field() const {
    return QAccessible::queryAccessibleInterface(spin()->editor());
}

// The result is used unchecked by the forwarding methods, so the editor must have an accessible
// interface that offers text.
QAccessibleTextInterface *TSpinEditAccessible::fieldText() const {
    return field()->textInterface();
}

QAccessibleEditableTextInterface *TSpinEditAccessible::fieldEditing() const {
    return field()->editableTextInterface();
}

// Walks all widgets of the window at each call and returns the first static text with a Labelled
// relation to this object, or null if there is none.
QAccessibleInterface *TSpinEditAccessible::label() const {
    // Whichever control of the window says it is our label.
    for (QWidget *control : widget()->window()->findChildren<QWidget *>()) {
        QAccessibleInterface *candidate = QAccessible::queryAccessibleInterface(control);
        // The role is tested first, so relations are asked only of static texts.
        if (candidate && candidate->role() == QAccessible::StaticText)
            for (const auto &[target, relation] : candidate->relations(QAccessible::Labelled))
                if (target == this)
                    return candidate;
    }
    return nullptr;
}

// Each interface is a separate base with its own address inside the object, so each case casts to
// exactly the type asked for. A new interface base needs a case here, or clients will not find it.
void *TSpinEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
    case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface *>(this);
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface *>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface *>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

QString TSpinEditAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name:
        // The widget's own accessible name wins over the label. With neither, the name is empty
        // and the base class is not asked.
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        // Spaces around a caption are layout, not name: " Speed " is read as "Speed".
        if (const QAccessibleInterface *caption = label())
            return caption->text(QAccessible::Name).trimmed();
        return {};
    case QAccessible::Value:
        // The spin edit's text, whereas currentValue gives the number.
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

// The first action's keys are read as the control's own shortcut, which a key that steps is not.
QStringList TSpinEditAccessible::actionNames() const {
    // Names added here must also be handled in doAction and keyBindingsForAction, which hand any
    // name they do not know to the base class.
    return QAccessibleWidget::actionNames() + QStringList{increaseAction(), decreaseAction()};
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
    // A variant that does not convert to a number arrives as 0. Any limiting to the range is left
    // to setValue.
    deliverEvent([this, value] { spin()->setValue(value.toInt()); });
}

QVariant TSpinEditAccessible::maximumValue() const {
    // An invalid variant stands for "no limit"; returning the stored number would announce a bound
    // that does not apply. minimumValue follows the same rule.
    return spin()->bounded() ? QVariant(spin()->maxValue()) : QVariant();
}

QVariant TSpinEditAccessible::minimumValue() const {
    return spin()->bounded() ? QVariant(spin()->minValue()) : QVariant();
}

QVariant TSpinEditAccessible::minimumStepSize() const {
    // The distance of one step, reported whether or not the spin edit is bounded.
    return spin()->increment();
}

// From here to attributes the calls are forwarded unchanged, so indexes, offsets and out
// parameters follow the field's own rules, including those for values out of range.
void TSpinEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
    fieldText()->selection(selectionIndex, startOffset, endOffset);
}

int TSpinEditAccessible::selectionCount() const {
    return fieldText()->selectionCount();
}

void TSpinEditAccessible::addSelection(int startOffset, int endOffset) {
    fieldText()->addSelection(startOffset, endOffset);
}

void TSpinEditAccessible::removeSelection(int selectionIndex) {
    fieldText()->removeSelection(selectionIndex);
}

void TSpinEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    fieldText()->setSelection(selectionIndex, startOffset, endOffset);
}

int TSpinEditAccessible::cursorPosition() const {
    return fieldText()->cursorPosition();
}

void TSpinEditAccessible::setCursorPosition(int position) {
    fieldText()->setCursorPosition(position);
}

// Differs from the other text overload by its arguments: this one returns a stretch of the field's
// content, that one a name, value or description.
QString TSpinEditAccessible::text(int startOffset, int endOffset) const {
    return fieldText()->text(startOffset, endOffset);
}

// Qt's text interface has default versions of this and the next two; forwarding them keeps word
// and line boundaries as the field itself finds them.
QString TSpinEditAccessible::textBeforeOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const {
    return fieldText()->textBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString TSpinEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const {
    return fieldText()->textAfterOffset(offset, boundaryType, startOffset, endOffset);
}

QString TSpinEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int *startOffset, int *endOffset) const {
    return fieldText()->textAtOffset(offset, boundaryType, startOffset, endOffset);
}

int TSpinEditAccessible::characterCount() const {
    return fieldText()->characterCount();
}

// Accessible rectangles are in screen coordinates, so the field's answer needs no shift to the
// spin edit's position; the same holds for the point in offsetAtPoint.
QRect TSpinEditAccessible::characterRect(int offset) const {
    return fieldText()->characterRect(offset);
}

int TSpinEditAccessible::offsetAtPoint(const QPoint &point) const {
    return fieldText()->offsetAtPoint(point);
}

void TSpinEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    fieldText()->scrollToSubstring(startIndex, endIndex);
}

QString TSpinEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const {
    return fieldText()->attributes(offset, startOffset, endOffset);
}

// Text written over the bus is taken as a paste is, unfiltered, and is a change like any other.
void TSpinEditAccessible::deleteText(int startOffset, int endOffset) {
    // The lambda borrows the arguments by reference, so it must have run before this method
    // returns; a deferred call would need copies. The same holds for insertText and replaceText.
    deliverEvent([&] { fieldEditing()->deleteText(startOffset, endOffset); });
}

void TSpinEditAccessible::insertText(int offset, const QString &text) {
    deliverEvent([&] { fieldEditing()->insertText(offset, text); });
}

void TSpinEditAccessible::replaceText(int startOffset, int endOffset, const QString &text) {
    // One call to the field inside one deliverEvent, rather than a deleteText and an insertText
    // delivered separately.
    deliverEvent([&] { fieldEditing()->replaceText(startOffset, endOffset, text); });
}
