#pragma once

#include <QWidget>

// A block filled with the button-face colour, with a one-pixel raised bevel on its edge.
// Children keep their places: the bevel is painted over the box's edge pixels.
class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
