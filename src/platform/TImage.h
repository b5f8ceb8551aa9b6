#pragma once

#include <QImage>
#include <QWidget>

// Shows a picture at its natural size with its first pixel on the control's top-left pixel:
// never stretched, centred or smoothed, clipped to the control. Uncovered parts of the control
// show the parent's background.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    const QImage &picture() const { return picture_; }
    void setPicture(const QImage &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage picture_;
};
