#pragma once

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString caption_;
};
