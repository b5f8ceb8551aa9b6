#pragma once

class QAccessibleEvent;

// A widget that hands its focus to its parent (the spin edit's field) is a part of the parent's
// accessible object, not an object of its own. What Qt tells of the part's text, caret and
// selection is told as the parent's, and the rest of what it tells of the part is dropped, so
// that assistive technology hears of no object it cannot find in the tree.
class PartEvents {
public:
    // Puts itself in front of whatever Qt hands its accessibility events to; once is enough.
    static void install();

private:
    static void handle(QAccessibleEvent *event);
    static void forward(QAccessibleEvent *event);
};
