#pragma once

#include <QAccessibleWidget>

class TImage;

// A picture as assistive technology sees it: a graphic with the name and description the layout
// gives it, showing exactly while the picture is visible.
class TImageAccessible : public QAccessibleWidget {
public:
    explicit TImageAccessible(TImage *image);

    QAccessible::State state() const override;

    // Tells listeners that the picture was shown or hidden. The news is held back for a moment
    // and only a change that still stands is sent, so a picture that changes many times a
    // second costs the bus a few events, while a reading of its state is always true.
    static void visibilityChanged(TImage *image);
};
