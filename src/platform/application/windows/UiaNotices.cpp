/*
 * Stands as a link in the chain of accessibility event handlers: it looks at each event, raises a
 * notice when a notification is shown, and passes the event on in either case. To raise one, it
 * finds the window above the notification, asks the system for that window's provider, and hands
 * over the notification's name as the text. The two system functions are looked up at the first
 * notice and kept; without either of them, events only pass through.
 */
#include "platform/application/windows/UiaNotices.h"

#include "platform/accessibility/UpdateChain.h"

#include <QAccessibleInterface>
#include <QWindow>

#include <qt_windows.h>
#include <uiautomationcore.h>

namespace {

// UI Automation's notifications, as the system's UIAutomationCore.dll exports them; MinGW's
// headers and import libraries do not have them yet, so they are looked up when first needed.
enum NotificationKind { NotificationKindOther = 4 };
enum NotificationProcessing { NotificationProcessingMostRecent = 3 };
using RaiseNotification = HRESULT(WINAPI *)(IRawElementProviderSimple *, int kind, int processing,
                                            BSTR text, BSTR activity);
using HostProviderFromHwnd = HRESULT(WINAPI *)(HWND, IRawElementProviderSimple **);

struct UiaFunctions {
    RaiseNotification raiseNotification = nullptr;
    HostProviderFromHwnd hostProviderFromHwnd = nullptr;
};

// Looked up once for the process. The library stays loaded, as the pointers kept here lead into
// it; a failed lookup is kept as null and not tried again.
const UiaFunctions &uia() {
    static const UiaFunctions functions = [] {
        UiaFunctions found;
        if (HMODULE core = LoadLibraryW(L"uiautomationcore.dll")) {
            found.raiseNotification = reinterpret_cast<RaiseNotification>(
                reinterpret_cast<void *>(GetProcAddress(core, "UiaRaiseNotificationEvent")));
            found.hostProviderFromHwnd = reinterpret_cast<HostProviderFromHwnd>(
                reinterpret_cast<void *>(GetProcAddress(core, "UiaHostProviderFromHwnd")));
        }
        return found;
    }();
    return functions;
}

// Climbs from the part itself to the nearest ancestor that has a window; null when the top is
// reached without one.
QWindow *windowOf(QAccessibleInterface *part) {
    for (; part; part = part->parent())
        if (QWindow *window = part->window())
            return window;
    return nullptr;
}

// The notice is raised on the window's own element, which every reader knows.
void raise(QAccessibleInterface *notice) {
    const UiaFunctions &functions = uia();
    QWindow *window = windowOf(notice);
    if (!functions.raiseNotification || !functions.hostProviderFromHwnd || !window)
        return;
    IRawElementProviderSimple *provider = nullptr;
    if (FAILED(functions.hostProviderFromHwnd(HWND(window->winId()), &provider)) || !provider)
        return;
    const QString text = notice->text(QAccessible::Name);
    BSTR words = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), text.size());
    BSTR activity = SysAllocString(L"status");
    functions.raiseNotification(provider, NotificationKindOther, NotificationProcessingMostRecent,
                                words, activity);
    // The strings and the provider's reference still belong to this function after the call.
    SysFreeString(activity);
    SysFreeString(words);
    provider->Release();
}

// Declared ahead because Link takes it as its template argument and its body uses Link.
void handle(QAccessibleEvent *event);
using Link = UpdateLink<handle>;

void handle(QAccessibleEvent *event) {
    if (event->type() == QAccessible::ObjectShow)
        if (QAccessibleInterface *shown = event->accessibleInterface();
            shown && shown->role() == QAccessible::Notification)
            raise(shown);
    Link::passOn(event);
}

} // namespace

namespace uiaNotices {

void install() {
    Link::install();
}

} // namespace uiaNotices
