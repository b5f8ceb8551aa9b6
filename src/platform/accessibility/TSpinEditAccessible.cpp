#include "platform/accessibility/TSpinEditAccessible.h"

#include "platform/spinedit/EditField.h"
#include "platform/spinedit/TSpinEdit.h"
#include "platform/timers/Events.h"

TSpinEditAccessible::TSpinEditAccessible(TSpinEdit *spin)
    : QAccessibleWidget(spin, QAccessible::SpinBox) {}

void TSpinEditAccessible::valueChanged(TSpinEdit *spin) {
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(spin, spin->value());
    QAccessible::updateAccessibility(&event);
}

void TSpinEditAccessible::textReplaced(TSpinEdit *spin, int at, const QString &removed,
                                       const QString &inserted) {
    if (!QAccessible::isActive())
        return;
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(spin, at, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(spin, at, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(spin, at, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void TSpinEditAccessible::caretMoved(TSpinEdit *spin, int position) {
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent event(spin, position);
    QAccessible::updateAccessibility(&event);
}

void TSpinEditAccessible::selectionChanged(TSpinEdit *spin) {
    if (!QAccessible::isActive())
        return;
    const EditField *field = spin->editor();
    const int start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const int end = field->hasSelectedText() ? field->selectionEnd() : field->cursorPosition();
    QAccessibleTextSelectionEvent event(spin, start, end);
    QAccessible::updateAccessibility(&event);
}

TSpinEdit *TSpinEditAccessible::spin() const {
    return static_cast<TSpinEdit *>(widget());
}

EditField *TSpinEditAccessible::field() const {
    return spin()->editor();
}

QAccessibleInterface *TSpinEditAccessible::label() const {
    // Whichever control of the window says it is our label.
    for (QWidget *control : widget()->window()->findChildren<QWidget *>()) {
        QAccessibleInterface *candidate = QAccessible::queryAccessibleInterface(control);
        if (candidate && candidate->role() == QAccessible::StaticText)
            for (const auto &[target, relation] : candidate->relations(QAccessible::Labelled))
                if (target == this)
                    return candidate;
    }
    return nullptr;
}

void *TSpinEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
    case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface *>(this);
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface *>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

QString TSpinEditAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name:
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        if (const QAccessibleInterface *caption = label())
            return caption->text(QAccessible::Name).trimmed();
        return {};
    case QAccessible::Value:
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
    if (match & QAccessible::Label)
        if (QAccessibleInterface *caption = label())
            found.append({caption, QAccessible::Label});
    return found;
}

QStringList TSpinEditAccessible::actionNames() const {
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
    deliverEvent([this, value] { spin()->setValue(value.toInt()); });
}

QVariant TSpinEditAccessible::maximumValue() const {
    return spin()->bounded() ? QVariant(spin()->maxValue()) : QVariant();
}

QVariant TSpinEditAccessible::minimumValue() const {
    return spin()->bounded() ? QVariant(spin()->minValue()) : QVariant();
}

QVariant TSpinEditAccessible::minimumStepSize() const {
    return spin()->increment();
}

void TSpinEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

int TSpinEditAccessible::selectionCount() const {
    return field()->hasSelectedText() ? 1 : 0;
}

void TSpinEditAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TSpinEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        field()->deselect();
}

void TSpinEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        field()->setSelection(startOffset, endOffset - startOffset);
}

int TSpinEditAccessible::cursorPosition() const {
    return field()->cursorPosition();
}

void TSpinEditAccessible::setCursorPosition(int position) {
    field()->setCursorPosition(position);
}

QString TSpinEditAccessible::text(int startOffset, int endOffset) const {
    if (startOffset > endOffset)
        return {};
    return field()->text().mid(startOffset, endOffset - startOffset);
}

int TSpinEditAccessible::characterCount() const {
    return int(field()->text().size());
}

QRect TSpinEditAccessible::characterRect(int offset) const {
    const QRect local = field()->characterRect(offset);
    return local.isEmpty() ? QRect() : local.translated(field()->mapToGlobal(QPoint(0, 0)));
}

int TSpinEditAccessible::offsetAtPoint(const QPoint &point) const {
    const QPoint local = field()->mapFromGlobal(point);
    return field()->rect().contains(local) ? field()->positionAt(local) : -1;
}

void TSpinEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The caret visits the end first, so the start comes into view with as much after it as fits.
    field()->setCursorPosition(endIndex);
    field()->setCursorPosition(startIndex);
}

QString TSpinEditAccessible::attributes(int, int *startOffset, int *endOffset) const {
    // One font and colour for the whole text.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
