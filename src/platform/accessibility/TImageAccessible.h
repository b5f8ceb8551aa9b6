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

    // For news of a picture just shown or hidden: the picture that stands for its place, and the
    // colour the place showed before.
    static TImage *standIn(const TImage *picture);
    static QString colourBefore(const TImage *picture);
};
