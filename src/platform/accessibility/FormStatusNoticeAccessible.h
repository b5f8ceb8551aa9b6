#pragma once

#include <QAccessibleInterface>

class FormStatus;

// The news of the status line: a notification inside it, named by the news (a new sentence, a
// change of the scene), shown anew at each piece of news. Screen readers speak such a notification
// wherever the focus is, and, inside a status bar, without naming its role. It has no object of its
// own.
class FormStatusNoticeAccessible : public QAccessibleInterface {
public:
    explicit FormStatusNoticeAccessible(FormStatus *status);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;

private:
    FormStatus *status_;
};
