#pragma once

#include "platform/accessibility/ReadOnlyLine.h"

#include <QAccessibleWidget>

#include <vector>

class TImage;

// A picture as assistive technology sees it: a graphic with the name the layout gives it. The
// pictures drawn at one place (same parent, box and name) are read as one: the first of them
// stands for the place, always showing, and its description is the colour of whichever of them
// is visible; the others never show. So a client that keeps copies of states never holds a stale
// one, and a reader finds each place, with its present colour, in every scene. Its text, one
// line, is the place and its colour as they stand ("Системная шина: зелёный"): what a reader's
// review of the window's lines and its reading of them all say.
class TImageAccessible : public QAccessibleWidget, public ReadOnlyLine {
public:
    explicit TImageAccessible(TImage *image);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    using ReadOnlyLine::text;
    QAccessible::State state() const override;

    // For news of a picture just shown or hidden: the picture that stands for its place, and the
    // colour the place showed before.
    static TImage *standIn(const TImage *picture);
    // The pictures of the place `picture` is drawn at, in creation order.
    static std::vector<TImage *> placeOf(const TImage *picture);
    static QString colourBefore(const TImage *picture);

private:
    QString line() const override;
    QRect lineBox() const override { return rect(); }
};
