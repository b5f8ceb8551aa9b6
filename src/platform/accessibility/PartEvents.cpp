/*
 * Retells a part's text, caret and selection events as its parent's before they go further down
 * the handler chain. install keeps the handler that was there before, and handle asks wholeOf
 * whether the event's object is such a part. An event of any other object goes on untouched
 * through forward, while a part's event is rebuilt on the parent or dropped.
 */
#include "platform/accessibility/PartEvents.h"

#include "platform/accessibility/UpdateChain.h"

#include <QAccessible>
#include <QWidget>

namespace {

// Null until install has run, and afterwards whatever handler Qt had then, so a handler installed
// later than this one sees the events of the part first.
QAccessible::UpdateHandler &previousHandler() {
    static QAccessible::UpdateHandler previous = nullptr;
    return previous;
}

// The widget whose accessible object `object` is a part of, or none.
QWidget *wholeOf(QObject *object) {
    // The focus proxy must be the direct parent: a widget with no parent, no proxy or a proxy
    // elsewhere stands for itself. A null object fails the cast and gives none too.
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || !widget->parentWidget() || widget->focusProxy() != widget->parentWidget())
        return nullptr;
    return widget->parentWidget();
}

} // namespace

void PartEvents::install() {
    // The static's initialiser runs once, so a second call cannot store handle as its own previous
    // handler, which would make forward loop.
    static const bool installed = [] {
        previousHandler() = QAccessible::installUpdateHandler(handle);
        return true;
    }();
    (void)installed;
}

void PartEvents::forward(QAccessibleEvent *event) {
    passOn(previousHandler(), event);
}

void PartEvents::handle(QAccessibleEvent *event) {
    QWidget *whole = wholeOf(event->object());
    if (!whole) {
        forward(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        // A new event is built because the object is fixed at construction. Offsets are copied
        // unchanged, and the cursor is set separately since the constructor chooses its own. The
        // event lives on the stack, only for the length of the forward call.
        QAccessibleTextInsertEvent told(whole, inserted->changePosition(),
                                        inserted->textInserted());
        told.setCursorPosition(inserted->cursorPosition());
        forward(&told);
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent told(whole, removed->changePosition(), removed->textRemoved());
        told.setCursorPosition(removed->cursorPosition());
        forward(&told);
        break;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent told(whole, updated->changePosition(), updated->textRemoved(),
                                        updated->textInserted());
        told.setCursorPosition(updated->cursorPosition());
        forward(&told);
        break;
    }
    case QAccessible::TextSelectionChanged: {
        const auto *selection = static_cast<QAccessibleTextSelectionEvent *>(event);
        QAccessibleTextSelectionEvent told(whole, selection->selectionStart(),
                                           selection->selectionEnd());
        told.setCursorPosition(selection->cursorPosition());
        forward(&told);
        break;
    }
    case QAccessible::TextCaretMoved: {
        const auto *caret = static_cast<QAccessibleTextCursorEvent *>(event);
        QAccessibleTextCursorEvent told(whole, caret->cursorPosition());
        forward(&told);
        break;
    }
    // Other events of a part, such as focus or state changes, end here.
    default:
        break;
    }
}
