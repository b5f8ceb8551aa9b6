// The real program on Windows, ended as a session ends it: asked whether the session may end
// (WM_QUERYENDSESSION) and told that it ends (WM_ENDSESSION), as at log-off, it closes its window
// through the event loop and ends with exit code 0.
#include <QtTest>

#include <qt_windows.h>

class tst_SessionWindows : public QObject {
    Q_OBJECT
private slots:
    void logOffClosesTheWindow();
};

void tst_SessionWindows::logOffClosesTheWindow() {
    std::wstring commandLine =
        L"\"" + QDir::toNativeSeparators(HANDSHAKE_PROGRAM).toStdWString() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    QVERIFY(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &process));
    const auto ended = qScopeGuard([&] {
        if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    });
    HWND window = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((window = FindWindowW(nullptr, L"Form1")) != nullptr, 30000);

    DWORD_PTR mayEnd = 0;
    QVERIFY(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                                10000, &mayEnd));
    QCOMPARE(mayEnd, DWORD_PTR(TRUE));
    DWORD_PTR answer = 0;
    QVERIFY(SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                                10000, &answer));
    // The window is closed before the message returns: the system may end the process from then on.
    QVERIFY(!IsWindowVisible(window));

    QCOMPARE(WaitForSingleObject(process.hProcess, 10000), DWORD(WAIT_OBJECT_0));
    DWORD exitCode = 1;
    QVERIFY(GetExitCodeProcess(process.hProcess, &exitCode));
    QCOMPARE(exitCode, DWORD(0));
}

QTEST_APPLESS_MAIN(tst_SessionWindows)
#include "tst_session_windows.moc"
