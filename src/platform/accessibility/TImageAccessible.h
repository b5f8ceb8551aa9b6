#pragma once

#include <QAccessibleWidget>

class TImage;

// A picture as assistive technology sees it: a graphic with the name and description the layout
// gives it, showing exactly while the picture is visible.
class TImageAccessible : public QAccessibleWidget {
public:
    explicit TImageAccessible(TImage *image);

    QAccessible::State state() const override;
};
