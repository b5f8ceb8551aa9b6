#pragma once

#include <QAccessibleInterface>

class FormStatus;

// What the status line's own parts have in common: each lives inside the status line, read only,
// with no object, window or box of its own and no children.
class FormStatusPartAccessible : public QAccessibleInterface {
public:
    explicit FormStatusPartAccessible(FormStatus *status);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return {}; }
    QAccessible::State state() const override;

protected:
    FormStatus *status() const { return status_; }

private:
    FormStatus *status_;
};
