#include "platform/spinedit/SpinKeys.h"

#include <QKeyEvent>
#include <QLocale>

#include <algorithm>

namespace {

bool isEnter(const QKeyEvent *key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The field, as Qt's text controls do, types a key's text unless only Ctrl (with or without
// Shift) is held, and it always types formatting characters. Exactly those keys are judged by the
// filter; the rest pass, so that Ctrl+V, Ctrl+Z and the like keep working while Alt+A cannot slip
// an "a" in.
bool typesText(const QKeyEvent *key) {
    const QString text = key->text();
    if (text.isEmpty() && !isEnter(key))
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
    if (isEnter(key))
        return false;
    const QString text = key->text();
    // Read at each key, so that a change of the default locale applies at once.
    if (text == QLocale().decimalPoint())
        return true;
    return std::all_of(text.begin(), text.end(), allowedCharacter);
}

} // namespace

SpinKey judgeSpinKey(const QKeyEvent *key) {
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !(key->modifiers() & commands))
        return key->key() == Qt::Key_Up ? SpinKey::StepUp : SpinKey::StepDown;
    if (typesText(key) && !allowedText(key))
        return SpinKey::Refuse;
    return SpinKey::Pass;
}
