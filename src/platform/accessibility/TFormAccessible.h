#pragma once

#include <QAccessibleWidget>

class TForm;

// The form as assistive technology sees it: a window named by its caption, holding its controls
// and its status line.
class TFormAccessible : public QAccessibleWidget {
public:
    explicit TFormAccessible(TForm *form);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    QAccessibleInterface *status() const;
};
