#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

// Log-off and shutdown: Windows asks every window whether the session may end
// (WM_QUERYENDSESSION, which Qt answers), then tells it that it ends (WM_ENDSESSION), and may end
// the process as soon as that message is handled. Qt by itself only quits its event loop then; the
// window is closed here instead, as its close box closes it, before the message returns.
class SessionEndMessages : public QAbstractNativeEventFilter {
public:
    explicit SessionEndMessages(std::function<void()> ended);
    ~SessionEndMessages() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::function<void()> ended_;
    bool told_ = false; // every top-level window gets the message, Qt's hidden ones too
};
