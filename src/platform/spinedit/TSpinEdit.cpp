#include "platform/spinedit/TSpinEdit.h"

#include "platform/spinedit/SpinButton.h"
#include "platform/spinedit/SpinKeys.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr int frameWidth = 2;   // the sunken frame: a dark and a shadow line on each edge
constexpr int buttonWidth = 15; // the column of arrow buttons inside the right edge

std::u16string_view utf16(const QString &text) {
    return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
}

} // namespace

TSpinEdit::TSpinEdit(QWidget *parent)
    : QWidget(parent)
    , editor_(new QLineEdit(this)) {
    const auto button = [this](SpinDirection direction) {
        return new SpinButton(direction,
                              {.pressed = [this] { buttonPressed(); },
                               .step = [this, direction] { step(direction); }},
                              this);
    };
    up_ = button(SpinDirection::Up);
    down_ = button(SpinDirection::Down);

    // The frame is ours; a pasted text is taken whole, however long.
    editor_->setFrame(false);
    editor_->setMaxLength(std::numeric_limits<int>::max());
    editor_->setText(QStringLiteral("0"));
    editor_->installEventFilter(this);
    // The spin edit takes the focus, by Tab or by a click anywhere on it, and passes keys and
    // focus on to the editor. Having no input method of its own, it gets every typed character
    // as a key press, which meets the filter.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    editor_->setFocusProxy(this);

    connect(editor_, &QLineEdit::textChanged, this, [this] { textChanged(); });

    resize(sizeHint());
}

TSpinEdit::~TSpinEdit() = default;

QString TSpinEdit::text() const {
    return editor_->text();
}

void TSpinEdit::setText(const QString &text) {
    editor_->setText(text);
}

std::int32_t TSpinEdit::value() const {
    return bound(spinValue(utf16(editor_->text())));
}

void TSpinEdit::setValue(std::int32_t value) {
    setText(QString::number(bound(value)));
}

QWidget *TSpinEdit::upButton() const {
    return up_;
}

QWidget *TSpinEdit::downButton() const {
    return down_;
}

std::int32_t TSpinEdit::bound(std::int64_t value) const {
    if (bounded())
        value = std::clamp<std::int64_t>(value, minValue_, maxValue_);
    return static_cast<std::int32_t>(value);
}

void TSpinEdit::step(SpinDirection direction) {
    // A field whose whole text was selected stays so, and the next typed digit replaces it.
    const bool allSelected = editor_->hasSelectedText() && editor_->selectedText() == text();
    const std::int32_t from = value();
    if (bounded()) {
        const std::int64_t by =
            direction == SpinDirection::Up ? increment_ : -std::int64_t(increment_);
        setValue(bound(std::int64_t(from) + by));
    } else {
        setValue(spinStep(from, increment_, direction));
    }
    if (allSelected)
        editor_->selectAll();
}

void TSpinEdit::textChanged() {
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value());
        QAccessible::updateAccessibility(&event);
    }
    // A copy: the handler may replace itself.
    if (const TNotifyEvent handler = onChange_)
        handler(this);
}

void TSpinEdit::buttonPressed() {
    // A press on a button that brings the focus selects the whole text, as Tab does. The click
    // gives us the focus just before the press arrives, so that is when it was brought.
    const bool brought = std::exchange(focusByClick_, false) || !hasFocus();
    setFocus(Qt::MouseFocusReason);
    if (brought)
        editor_->selectAll();
}

void TSpinEdit::mousePressEvent(QMouseEvent *event) {
    // The frame around the text belongs to the field.
    focusByClick_ = false;
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void TSpinEdit::beep() {
    QApplication::beep();
}

// Events for the field are handed to it directly, not sent: an event it ignores then goes on
// from here to our parent rather than coming back to us. Keys sent to the field itself meet the
// same filter through eventFilter().
bool TSpinEdit::forward(QEvent *event) {
    return static_cast<QObject *>(editor_)->event(event);
}

bool TSpinEdit::event(QEvent *event) {
    // The editor decides which keys it keeps from the window's shortcuts (Ctrl+V, Ctrl+Z...).
    if (event->type() == QEvent::ShortcutOverride)
        return forward(event);
    return QWidget::event(event);
}

void TSpinEdit::keyPressEvent(QKeyEvent *event) {
    if (!filterKey(event))
        forward(event);
}

void TSpinEdit::keyReleaseEvent(QKeyEvent *event) {
    forward(event);
}

void TSpinEdit::focusInEvent(QFocusEvent *event) {
    focusByClick_ = event->reason() == Qt::MouseFocusReason;
    filterFocusIn(event);
    forward(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent *event) {
    clampOnLeaving(event);
    forward(event);
}

void TSpinEdit::contextMenuEvent(QContextMenuEvent *event) {
    forward(event);
}

bool TSpinEdit::filterKey(const QKeyEvent *key) {
    switch (judgeSpinKey(key)) {
    case SpinKey::StepUp:
        step(SpinDirection::Up);
        return true;
    case SpinKey::StepDown:
        step(SpinDirection::Down);
        return true;
    case SpinKey::Refuse:
        beep();
        return true;
    case SpinKey::Pass:
        break;
    }
    return false;
}

void TSpinEdit::filterFocusIn(const QFocusEvent *focus) {
    switch (focus->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        editor_->selectAll();
        break;
    default:
        // A click into the text places the caret; focus coming back from a menu or another
        // window finds the selection as it was.
        break;
    }
}

void TSpinEdit::clampOnLeaving(const QFocusEvent *focus) {
    if (!bounded())
        return;
    const Qt::FocusReason reason = focus->reason();
    const bool leaving = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                         reason != Qt::MenuBarFocusReason;
    const std::int32_t read = spinValue(utf16(text()));
    if (leaving && read != bound(read))
        setValue(read);
}

bool TSpinEdit::eventFilter(QObject *watched, QEvent *event) {
    if (watched != editor_)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKey(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
        // A click into the text places the caret, whether or not it brought the focus.
        focusByClick_ = false;
        break;
    default:
        break;
    }
    return false;
}

QSize TSpinEdit::minimumSizeHint() const {
    // The line of text with room above and below, in the frame: 22 for 13-pixel font cells.
    const int height = fontMetrics().height() + 5 + 2 * frameWidth;
    return {2 * frameWidth + buttonWidth + fontMetrics().horizontalAdvance(QLatin1Char('0')),
            height};
}

QSize TSpinEdit::sizeHint() const {
    const QSize least = minimumSizeHint();
    return {least.width() + 5 * fontMetrics().horizontalAdvance(QLatin1Char('0')), least.height()};
}

void TSpinEdit::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), true, &palette().brush(QPalette::Base));
}

void TSpinEdit::resizeEvent(QResizeEvent *) {
    layOut();
}

void TSpinEdit::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void TSpinEdit::layOut() {
    const QRect inside = rect().adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth);
    const int buttons = std::min(buttonWidth, std::max(0, inside.width()));
    const int left = inside.left() + inside.width() - buttons;
    const int upHeight = inside.height() / 2;
    // The editor ends where the buttons begin, so the text is clipped before them.
    editor_->setGeometry(inside.left(), inside.top(), inside.width() - buttons, inside.height());
    up_->setGeometry(left, inside.top(), buttons, upHeight);
    down_->setGeometry(left, inside.top() + upHeight, buttons, inside.height() - upHeight);
}
