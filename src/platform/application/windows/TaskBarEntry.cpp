#include "platform/application/TaskBarEntry.h"

#include "platform/controls/TForm.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <qt_windows.h>

#include <tuple>

namespace {

const wchar_t entryClass[] = L"HandshakeTaskBarEntry";
const WORD programIcon = 1; // its number in the executable's resources (handshake.rc)
// Posted to the entry, so that each runs once the message that asked for it is done.
const UINT passActivationMessage = WM_APP;
const UINT showMainFormMessage = WM_APP + 1;

// How the launcher asked the program's window to show (STARTUPINFO); SW_SHOWNORMAL if it did not.
WORD launcherRequest() {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : WORD(SW_SHOWNORMAL);
}

} // namespace

// Windows gives a task-bar entry to each visible window that no other window owns, and names it
// by that window's caption, which is "Form1" here. So the entry is a window of its own, captioned
// with the title, of no size, owning the main window, which therefore has no entry. Windows hides
// the windows it owns while it is minimised and shows them again as it is restored; the main
// window's minimising is passed to it, and its activation and Close are passed back.
struct TaskBarEntry::Native : QObject, QAbstractNativeEventFilter {
    Native(TForm &mainForm, const QString &title);
    ~Native() override;

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *result) override;
    // Closed before it was ever shown, the window ends the event loop all the same.
    bool eventFilter(QObject *watched, QEvent *event) override;
    static LRESULT CALLBACK entryProcedure(HWND, UINT message, WPARAM, LPARAM);
    void passActivation() const;
    void showMainForm(WORD request);

    QPointer<TForm> form;
    HWND entry = nullptr;
    HWND formWindow = nullptr;
    // Started minimised: the window shows for the first time as the entry is restored.
    bool showOnRestore = false;
};

TaskBarEntry::Native::Native(TForm &mainForm, const QString &title)
    : form(&mainForm) {
    // Only on the system's own screens: the headless platform has no windows of the system's.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    static const ATOM registered = [instance] {
        WNDCLASSEXW entryWindows = {};
        entryWindows.cbSize = sizeof entryWindows;
        entryWindows.lpfnWndProc = entryProcedure;
        entryWindows.hInstance = instance;
        entryWindows.lpszClassName = entryClass;
        return RegisterClassExW(&entryWindows);
    }();
    if (!registered)
        return;
    // Where a minimised window's animation starts from: the middle of the main screen.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint middle =
        screen ? screen->geometry().center() * screen->devicePixelRatio() : QPoint();
    entry = CreateWindowExW(0, entryClass, reinterpret_cast<const wchar_t *>(title.utf16()),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                            middle.x(), middle.y(), 0, 0, nullptr, nullptr, instance, nullptr);
    if (!entry)
        return;
    SetWindowLongPtrW(entry, GWLP_USERDATA, LONG_PTR(this));
    // The executable's icon, in the sizes the task bar and Alt+Tab show.
    for (const auto &[which, width, height] :
         {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}})
        SendMessageW(
            entry, WM_SETICON, which,
            LPARAM(LoadImageW(instance, MAKEINTRESOURCEW(programIcon), IMAGE_ICON,
                              GetSystemMetrics(width), GetSystemMetrics(height), LR_SHARED)));
    QCoreApplication::instance()->installNativeEventFilter(this);
    mainForm.installEventFilter(this);
}

TaskBarEntry::Native::~Native() {
    if (!entry)
        return;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    SetWindowLongPtrW(entry, GWLP_USERDATA, 0);
    // The main window is gone by now; an owner destroyed first would take it along.
    DestroyWindow(entry);
}

bool TaskBarEntry::Native::nativeEventFilter(const QByteArray &, void *message, qintptr *result) {
    const MSG *msg = static_cast<const MSG *>(message);
    if (!formWindow || msg->hwnd != formWindow)
        return false;
    switch (msg->message) {
    case WM_WINDOWPOSCHANGING:
        // Qt gives its window no owner each time it shows it; the entry has to own it before it
        // shows, or the task bar gives it an entry of its own.
        if ((reinterpret_cast<const WINDOWPOS *>(msg->lParam)->flags & SWP_SHOWWINDOW) &&
            GetWindow(formWindow, GW_OWNER) != entry)
            SetWindowLongPtrW(formWindow, GWLP_HWNDPARENT, LONG_PTR(entry));
        return false;
    case WM_SYSCOMMAND:
        // Minimised on its own, an owned window would lie as a caption bar on the desktop.
        if ((msg->wParam & 0xFFF0) != SC_MINIMIZE)
            return false;
        ShowWindow(entry, SW_MINIMIZE);
        *result = 0;
        return true;
    default:
        return false;
    }
}

bool TaskBarEntry::Native::eventFilter(QObject *watched, QEvent *event) {
    // Qt ends the loop as the last visible window closes; this one never was.
    if (watched == form && event->type() == QEvent::Close && showOnRestore)
        QCoreApplication::quit();
    return false;
}

LRESULT CALLBACK TaskBarEntry::Native::entryProcedure(HWND window, UINT message, WPARAM wParam,
                                                      LPARAM lParam) {
    auto *self = reinterpret_cast<Native *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_SETFOCUS:
        // Chosen in the task bar or with Alt+Tab: the main window, or a box open over it, takes
        // the keyboard.
        PostMessageW(window, passActivationMessage, 0, 0);
        return 0;
    case passActivationMessage:
        self->passActivation();
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && self->showOnRestore) {
            self->showOnRestore = false;
            PostMessageW(window, showMainFormMessage, 0, 0);
        }
        return 0;
    case showMainFormMessage:
        if (self->form)
            self->form->showAtDesignedPlace();
        return 0;
    case WM_CLOSE:
        // Close in the entry's menu closes the main window as its close box does.
        if (self->formWindow)
            PostMessageW(self->formWindow, WM_CLOSE, 0, 0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void TaskBarEntry::Native::passActivation() const {
    if (GetFocus() != entry || IsIconic(entry))
        return;
    HWND target = GetLastActivePopup(entry);
    if (target == entry || !IsWindowVisible(target))
        target = formWindow;
    if (target && IsWindowVisible(target))
        SetActiveWindow(target);
}

void TaskBarEntry::Native::showMainForm(WORD request) {
    form->createWinId();
    formWindow = HWND(form->winId());
    // Asked for a minimised window that is not activated, the program stands as its minimised
    // entry alone; maximised, the window opens maximised; asked anything else, it opens as stored.
    const bool minimised = request == SW_SHOWMINNOACTIVE;
    const int entryShows = minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE;
    ShowWindow(entry, entryShows);
    // The process's first showing may be given the launcher's request in place of the one asked.
    if (!IsWindowVisible(entry) || bool(IsIconic(entry)) != minimised || IsZoomed(entry))
        ShowWindow(entry, entryShows);
    if (minimised) {
        showOnRestore = true;
        return;
    }
    form->showAtDesignedPlace(request == SW_SHOWMAXIMIZED ? Qt::WindowMaximized
                                                          : Qt::WindowNoState);
}

TaskBarEntry::TaskBarEntry(TForm &mainForm, const QString &title)
    : native_(std::make_unique<Native>(mainForm, title)) {}

TaskBarEntry::~TaskBarEntry() = default;

void TaskBarEntry::showMainForm() {
    if (!native_->form)
        return;
    if (!native_->entry) {
        native_->form->showAtDesignedPlace();
        return;
    }
    native_->showMainForm(launcherRequest());
}
