#pragma once

#include <QAccessibleWidget>

class TImage;

// A picture as assistive technology sees it: a graphic with the name the layout gives it. The
// pictures drawn at one place (same parent, box and name) are read as one: the first of them
// stands for the place, always showing, and its description is the colour of whichever of them
// is visible; the others never show. So a client that keeps copies of states never holds a stale
// one, and a reader finds each place, with its present colour, in every scene.
class TImageAccessible : public QAccessibleWidget {
public:
    explicit TImageAccessible(TImage *image);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;

    // Tells listeners that the picture was shown or hidden, as a new colour of its place. The
    // news is held back for a moment and only a change that still stands is sent, so a picture
    // that changes many times a second costs the bus a few events, while a reading is always
    // true.
    static void visibilityChanged(TImage *image);
};
