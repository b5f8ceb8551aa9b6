#pragma once

#include <QPointer>
#include <QWidget>

// A one-line caption, opaque in its parent's colour, drawn from its top-left corner. It sizes
// itself to its text when asked, keeping its left and top.
class TLabel : public QWidget {
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString &caption);
    void autoSize();

    // The control this label is the caption of, if any.
    QWidget *focusControl() const { return focusControl_; }
    void setFocusControl(QWidget *control) { focusControl_ = control; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString caption_;
    QPointer<QWidget> focusControl_;
};
