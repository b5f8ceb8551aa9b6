/*
 * Thins out the events of spin buttons before handing them to the previous handler. handle sends
 * each event of a spin button with text through passes, which lets it go on, drops it or marks it
 * pending. Pending values are told by tellValue, paced by quiet_; pending caret moves and
 * selections are weighed by settle against told_, the last state read. One shared instance follows
 * one spin button at a time.
 */
#include "platform/accessibility/SpinEditNews.h"

#include "platform/accessibility/UpdateChain.h"

#include <QCoreApplication>

namespace {

// Four values a second at most while a step repeats.
constexpr int valueEveryMs = 250;

QAccessible::UpdateHandler &previousHandler() {
    static QAccessible::UpdateHandler previous = nullptr;
    return previous;
}

} // namespace

void SpinEditNews::install() {
    static const bool installed = [] {
        previousHandler() = QAccessible::installUpdateHandler(handle);
        return true;
    }();
    (void)installed;
}

SpinEditNews::SpinEditNews(QObject *application)
    : QObject(application) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(valueEveryMs);
    connect(&quiet_, &QTimer::timeout, this, [this] { tellValue(); });
    // A zero interval fires once control is back in the event loop, when the change that raised
    // the events has finished.
    settle_.setSingleShot(true);
    settle_.setInterval(0);
    connect(&settle_, &QTimer::timeout, this, [this] { settle(); });
}

// It lives as long as the application object, so no news is left for after it is gone.
SpinEditNews *SpinEditNews::instance() {
    // The QPointer turns null when the application object deletes its child, so a dangling
    // instance is not returned.
    static QPointer<SpinEditNews> news;
    if (!news)
        news = new SpinEditNews(QCoreApplication::instance());
    return news;
}

void SpinEditNews::handle(QAccessibleEvent *event) {
    // An event without an object is not examined and goes straight on.
    QAccessibleInterface *iface = event->object() ? event->accessibleInterface() : nullptr;
    if (iface && iface->role() == QAccessible::SpinBox && iface->textInterface() &&
        !instance()->passes(event, iface))
        return;
    passOn(previousHandler(), event);
}

SpinEditNews::Seen SpinEditNews::read(QAccessibleInterface *spin) {
    QAccessibleTextInterface *text = spin->textInterface();
    Seen seen;
    seen.text = text->text(0, text->characterCount());
    // With no selection both ends sit at the caret, so a bare caret move also shifts them; settle
    // therefore tells a selection only if a selection event came as well.
    seen.caret = seen.selectionStart = seen.selectionEnd = text->cursorPosition();
    if (text->selectionCount() > 0)
        text->selection(0, &seen.selectionStart, &seen.selectionEnd);
    seen.focused = spin->state().focused;
    return seen;
}

bool SpinEditNews::passes(QAccessibleEvent *event, QAccessibleInterface *spin) {
    // For another spin button the baseline is its state now, after the change that raised this
    // event, and news pending for the old one is forgotten.
    if (spin_ != event->object()) {
        spin_ = event->object();
        told_ = read(spin);
        valuePending_ = caretPending_ = selectionPending_ = false;
    }
    // Started for every kind of event, even those passed on, so that told_ also catches up after
    // text and focus changes.
    settle_.start();
    switch (event->type()) {
    case QAccessible::ValueChanged:
        valueChanged();
        return false;
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated: {
        // Digits that read as a value are told by the value's change, before or after this.
        const QAccessibleTextInterface *text = spin->textInterface();
        const QString now = text->text(0, text->characterCount());
        bool number = false;
        // "12" survives the round trip through int and is dropped; "007", "-" and an empty text do
        // not, so they are passed on.
        return QString::number(now.toInt(&number)) != now || !number;
    }
    case QAccessible::TextCaretMoved:
        caretPending_ = true;
        return false;
    case QAccessible::TextSelectionChanged:
        selectionPending_ = true;
        return false;
    default:
        return true;
    }
}

void SpinEditNews::settle() {
    QAccessibleInterface *spin = spin_ ? QAccessible::queryAccessibleInterface(spin_) : nullptr;
    if (!spin)
        return;
    const Seen now = read(spin);
    // A focus that arrives or a text that changes brings its own caret and selection with it.
    const bool steady = now.text == told_.text && now.focused && told_.focused;
    if (steady && selectionPending_ &&
        (now.selectionStart != told_.selectionStart || now.selectionEnd != told_.selectionEnd)) {
        // Handed directly to the previous handler: sent through Qt again, it would come back to
        // handle and only be marked pending.
        QAccessibleTextSelectionEvent event(spin_.data(), now.selectionStart, now.selectionEnd);
        passOn(previousHandler(), &event);
    }
    if (steady && caretPending_ && now.caret != told_.caret) {
        QAccessibleTextCursorEvent event(spin_.data(), now.caret);
        passOn(previousHandler(), &event);
    }
    // The baseline moves on even when nothing was told, so a caret moved by typing is not reported
    // later as a move of its own.
    told_ = now;
    caretPending_ = selectionPending_ = false;
}

void SpinEditNews::valueChanged() {
    valuePending_ = true;
    // The first change is told at once and starts the quiet time. With steps at 0, 30 and 60 ms,
    // the first is told at 0 and the value then current at 250.
    if (!quiet_.isActive())
        tellValue();
}

void SpinEditNews::tellValue() {
    if (!valuePending_ || !spin_)
        return;
    valuePending_ = false;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(spin_);
    if (!iface || !iface->valueInterface())
        return;
    // The value is read now rather than taken from the event, so a delayed telling gives the
    // latest one.
    QAccessibleValueChangeEvent event(spin_.data(), iface->valueInterface()->currentValue());
    passOn(previousHandler(), &event);
    // Restarted only after a telling; a timeout with nothing pending leaves the timer idle, and
    // the next change is told at once.
    quiet_.start();
}
