#include "platform/accessibility/TImageAccessible.h"

#include "platform/controls/TImage.h"

namespace {

// The pictures at the same place as `image`, itself included, in creation order: those of its
// stack with its name.
QVarLengthArray<TImage *, 4> place(const TImage *image) {
    QVarLengthArray<TImage *, 4> found;
    for (TImage *sibling : image->stack())
        if (sibling->accessibleName() == image->accessibleName())
            found.append(sibling);
    return found;
}

// What the place shows now: the description of its first visible picture.
QString placeColour(const QVarLengthArray<TImage *, 4> &pictures) {
    for (const TImage *picture : pictures)
        if (picture->visible())
            return picture->accessibleDescription();
    return pictures.front()->accessibleDescription();
}

} // namespace

TImageAccessible::TImageAccessible(TImage *image)
    : QAccessibleWidget(image, QAccessible::Graphic) {}

void *TImageAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TImageAccessible::line() const {
    return QStringLiteral("%1: %2").arg(text(QAccessible::Name), text(QAccessible::Description));
}

QString TImageAccessible::text(QAccessible::Text kind) const {
    if (kind != QAccessible::Description)
        return QAccessibleWidget::text(kind);
    const QVarLengthArray<TImage *, 4> pictures = place(static_cast<const TImage *>(widget()));
    return pictures.front() == widget() ? placeColour(pictures) : widget()->accessibleDescription();
}

QAccessible::State TImageAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (standIn(static_cast<const TImage *>(widget())) != widget())
        state.invisible = true;
    return state;
}

std::vector<TImage *> TImageAccessible::placeOf(const TImage *picture) {
    const QVarLengthArray<TImage *, 4> pictures = place(picture);
    return {pictures.begin(), pictures.end()};
}

TImage *TImageAccessible::standIn(const TImage *picture) {
    return place(picture).front();
}

QString TImageAccessible::colourBefore(const TImage *picture) {
    // A picture just shown took over from another still visible, or from none; one just hidden
    // was what the place showed.
    if (!picture->visible())
        return picture->accessibleDescription();
    for (const TImage *other : place(picture))
        if (other != picture && other->visible())
            return other->accessibleDescription();
    return {};
}
