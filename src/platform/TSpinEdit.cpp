#include "platform/TSpinEdit.h"

#include "platform/TimerSource.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

constexpr int kFrame = 2;        // the sunken frame: a dark and a shadow line on each edge
constexpr int kButtonWidth = 15; // the column of arrow buttons inside the right edge
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 100;
static_assert(kFirstRepeatMs % kRepeatMs == 0, "the first repeat falls on the repeat rhythm");

std::u16string_view utf16(const QString &text) {
    return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
}

// QLineEdit types a key's text unless only Ctrl (with or without Shift) is held, and it always
// types formatting characters. Exactly those keys are judged by the filter; the rest pass, so
// that Ctrl+V, Ctrl+Z and the like keep working while Alt+A cannot slip an "a" in.
bool typesText(const QKeyEvent *key) {
    const QString text = key->text();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (text.isEmpty() && !enter)
        return false;
    if (!text.isEmpty() && text.front().category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers mods = key->modifiers();
    return mods != Qt::ControlModifier && mods != (Qt::ControlModifier | Qt::ShiftModifier);
}

bool allowedCharacter(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') // only ASCII digits make a number, so no QChar::isDigit()
        return true;
    if (u == u'+' || u == u'-')
        return true;
    return u != u'\r' && c.category() == QChar::Other_Control;
}

bool allowedText(const QKeyEvent *key) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return false;
    const QString text = key->text();
    // Read at each key, so that a change of the default locale applies at once.
    if (text == QLocale().decimalPoint())
        return true;
    return std::all_of(text.begin(), text.end(), allowedCharacter);
}

} // namespace

// An arrow button of the spin edit. It never takes the focus. A click steps on release over the
// button; held down it also steps on a fixed rhythm from the press, skipping the beats while the
// pointer is off the button, so coming back resumes the rhythm rather than waiting anew.
class TSpinEdit::Button final : public QWidget {
public:
    Button(SpinDirection direction, TSpinEdit *owner)
        : QWidget(owner)
        , owner_(owner)
        , direction_(direction) {
        setFocusPolicy(Qt::NoFocus);
    }

    ~Button() override { stopRepeating(); }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton || held_)
            return;
        held_ = true;
        over_ = true;
        update();
        owner_->buttonPressed();
        startRepeating();
    }

    void mouseMoveEvent(QMouseEvent *event) override {
        if (!held_)
            return;
        const bool over = rect().contains(event->position().toPoint());
        if (over != over_) {
            over_ = over;
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton || !held_)
            return;
        const bool over = rect().contains(event->position().toPoint());
        letGo();
        if (over)
            owner_->step(direction_);
    }

    bool event(QEvent *event) override {
        // Another window taking over (an error box, say) also takes the mouse: the release
        // would never reach us, so the press ends here without a step.
        if (event->type() == QEvent::WindowDeactivate)
            letGo();
        return QWidget::event(event);
    }

    void hideEvent(QHideEvent *) override { letGo(); }

    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::EnabledChange && !isEnabled())
            letGo();
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const bool sunken = held_ && over_;
        qDrawWinButton(&painter, rect(), palette(), sunken, &palette().brush(QPalette::Button));

        // A filled triangle, its tip towards the direction, nudged down-right while pressed.
        const QRect r = rect();
        const int half = std::max(1, std::min((r.width() - 6) / 4, (r.height() - 5) / 2));
        const int shift = sunken ? 1 : 0;
        const int cx = r.left() + (r.width() - 1) / 2 + shift;
        const int top = r.top() + (r.height() - (half + 1)) / 2 + shift;
        const QColor colour = palette().color(QPalette::ButtonText);
        for (int row = 0; row <= half; ++row) {
            const int reach = direction_ == SpinDirection::Up ? row : half - row;
            painter.fillRect(QRect(cx - reach, top + row, 2 * reach + 1, 1), colour);
        }
    }

private:
    void letGo() {
        stopRepeating();
        if (held_) {
            held_ = false;
            over_ = false;
            update();
        }
    }

    void startRepeating() {
        beats_ = 0;
        source_ = &TimerSource::current();
        // Without a timer the button still steps on each click, it only does not repeat.
        repeat_ = source_->start(kRepeatMs, [this] { beat(); });
    }

    void stopRepeating() {
        if (repeat_ != 0)
            source_->stop(repeat_);
        repeat_ = 0;
    }

    void beat() {
        if (beats_ < kFirstRepeatMs / kRepeatMs)
            ++beats_;
        if (beats_ < kFirstRepeatMs / kRepeatMs || !over_)
            return;
        try {
            owner_->step(direction_);
        } catch (...) {
            // The change handler failed: stop here rather than fail again every beat.
            letGo();
            throw;
        }
    }

    TSpinEdit *owner_;
    SpinDirection direction_;
    bool held_ = false;
    bool over_ = false;
    int beats_ = 0;
    TimerSource *source_ = nullptr;
    TimerSource::Id repeat_ = 0;
};

TSpinEdit::TSpinEdit(QWidget *parent)
    : QWidget(parent)
    , editor_(new QLineEdit(QStringLiteral("0"), this))
    , up_(new Button(SpinDirection::Up, this))
    , down_(new Button(SpinDirection::Down, this)) {
    editor_->setFrame(false);
    // Every typed character then arrives as a key press and meets the filter.
    editor_->setAttribute(Qt::WA_InputMethodEnabled, false);
    editor_->installEventFilter(this);
    // Tab reaches the editor as the spin edit's one stop. No click focus of our own: a click on
    // an arrow button would otherwise focus the editor before the press arrives, and the press
    // could no longer tell that it brought the focus and must select the text.
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(editor_);

    connect(editor_, &QLineEdit::textChanged, this, [this] {
        // A copy: the handler may replace itself.
        const TNotifyEvent handler = onChange_;
        if (!handler)
            return;
        if (writing_ == 0) {
            handler(this);
            return;
        }
        try {
            handler(this);
        } catch (...) {
            pending_ = std::current_exception();
        }
    });

    resize(sizeHint());
}

TSpinEdit::~TSpinEdit() = default;

QString TSpinEdit::text() const {
    return editor_->text();
}

void TSpinEdit::setText(const QString &text) {
    // An error of the change handler is let out only once QLineEdit has finished the change:
    // QLineEdit is not built to be unwound through, and would keep a half-done edit and leak.
    ++writing_;
    editor_->setText(text);
    --writing_;
    if (pending_)
        std::rethrow_exception(std::exchange(pending_, nullptr));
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

void TSpinEdit::buttonPressed() {
    if (editor_->hasFocus())
        return;
    editor_->setFocus(Qt::MouseFocusReason);
    editor_->selectAll();
}

void TSpinEdit::mousePressEvent(QMouseEvent *event) {
    // The frame around the text belongs to the field.
    if (event->button() == Qt::LeftButton)
        editor_->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void TSpinEdit::beep() {
    QApplication::beep();
}

bool TSpinEdit::filterKey(const QKeyEvent *key) {
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
        !(key->modifiers() & commands)) {
        step(key->key() == Qt::Key_Up ? SpinDirection::Up : SpinDirection::Down);
        return true;
    }
    if (typesText(key) && !allowedText(key)) {
        beep();
        return true;
    }
    return false;
}

bool TSpinEdit::eventFilter(QObject *watched, QEvent *event) {
    if (watched != editor_)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKey(static_cast<QKeyEvent *>(event));
    case QEvent::FocusIn:
        switch (static_cast<QFocusEvent *>(event)->reason()) {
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
        break;
    case QEvent::FocusOut:
        if (bounded()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool leaving = reason != Qt::PopupFocusReason &&
                                 reason != Qt::ActiveWindowFocusReason &&
                                 reason != Qt::MenuBarFocusReason;
            const std::int32_t read = spinValue(utf16(text()));
            if (leaving && read != bound(read))
                setValue(read);
        }
        break;
    default:
        break;
    }
    return false;
}

QSize TSpinEdit::minimumSizeHint() const {
    // The line of text with room above and below, in the frame: 22 for 13-pixel font cells.
    const int height = fontMetrics().height() + 5 + 2 * kFrame;
    return {2 * kFrame + kButtonWidth + fontMetrics().horizontalAdvance(QLatin1Char('0')), height};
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
    const QRect inside = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
    const int buttons = std::min(kButtonWidth, std::max(0, inside.width()));
    const int left = inside.left() + inside.width() - buttons;
    const int upHeight = inside.height() / 2;
    // The editor ends where the buttons begin, so the text is clipped before them.
    editor_->setGeometry(inside.left(), inside.top(), inside.width() - buttons, inside.height());
    up_->setGeometry(left, inside.top(), buttons, upHeight);
    down_->setGeometry(left, inside.top() + upHeight, buttons, inside.height() - upHeight);
}
