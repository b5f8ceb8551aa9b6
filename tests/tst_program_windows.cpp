// The real program on Windows, started as a launcher starts it and watched through the system's
// own windows: its one task-bar entry, named by the application title and showing the
// application icon while the window's caption is "Form1"; minimising and restoring through that
// entry; the launcher's show request; and every way of ending it, log-off included, closing the
// window through the event loop with exit code 0.
#include <QtTest>

#include <qt_windows.h>

namespace {

// Windows's rule for what the task bar lists: each visible window that is no tool window and is
// either owned by no window or asks for an entry of its own.
bool hasTaskBarEntry(HWND window) {
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    return IsWindowVisible(window) && !(extended & WS_EX_TOOLWINDOW) &&
           (!GetWindow(window, GW_OWNER) || (extended & WS_EX_APPWINDOW));
}

QString textOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return QString::fromWCharArray(text);
}

// The top-level windows of one process, the ones Windows keeps hidden for Qt included.
QList<HWND> windowsOf(DWORD processId) {
    struct Search {
        DWORD processId;
        QList<HWND> found;
    } windows{processId, {}};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto *search = reinterpret_cast<Search *>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == search->processId)
                search->found.append(window);
            return TRUE;
        },
        LPARAM(&windows));
    return windows.found;
}

// An icon drawn at SIDE pixels on a transparent square; a pixel it leaves transparent reads 0.
QImage imageOf(HICON icon, int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    const HDC memory = CreateCompatibleDC(nullptr);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = side;
    format.bmiHeader.biHeight = -side; // top row first, as QImage has it
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    const HBITMAP canvas = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ before = SelectObject(memory, canvas);
    DrawIconEx(memory, 0, 0, icon, side, side, 0, nullptr, DI_NORMAL);
    GdiFlush();
    memcpy(image.bits(), bits, size_t(side) * side * 4);
    SelectObject(memory, before);
    DeleteObject(canvas);
    DeleteDC(memory);
    return image;
}

// The icon as stated at SIDE pixels: the 32-pixel design with each pixel a block of the largest
// whole number of pixels that fits, centred, or below 32 every n-th pixel, starting with the
// first.
QImage statedIcon(int side) {
    const QImage design =
        QImage(QStringLiteral(HANDSHAKE_ICON_FILE)).convertToFormat(QImage::Format_ARGB32);
    QImage stated(side, side, QImage::Format_ARGB32);
    stated.fill(0);
    const int factor = side / design.width();
    const int step = design.width() / side;
    const int margin = factor ? (side - design.width() * factor) / 2 : 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int u = factor ? (x - margin) / factor : x * step;
            const int v = factor ? (y - margin) / factor : y * step;
            if (x < margin || y < margin || u >= design.width() || v >= design.height())
                continue;
            const QRgb pixel = design.pixel(u, v);
            stated.setPixel(x, y, qAlpha(pixel) ? pixel : 0);
        }
    return stated;
}

// The program started as a launcher starts it, asking SHOW of its window when SHOW is not -1;
// ended by force if a test leaves it running.
class Program {
public:
    explicit Program(const QString &path, int show = -1) {
        std::wstring commandLine = L"\"" + QDir::toNativeSeparators(path).toStdWString() + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        if (show >= 0) {
            startup.dwFlags = STARTF_USESHOWWINDOW;
            startup.wShowWindow = WORD(show);
        }
        started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process_);
    }
    ~Program() {
        if (!started_)
            return;
        if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    // Its window, once it has one, whether shown or not.
    HWND form() const {
        for (HWND window : windowsOf(process_.dwProcessId))
            if (textOf(window) == QLatin1String("Form1"))
                return window;
        return nullptr;
    }
    QList<HWND> taskBarEntries() const {
        QList<HWND> entries;
        for (HWND window : windowsOf(process_.dwProcessId))
            if (hasTaskBarEntry(window))
                entries.append(window);
        return entries;
    }
    // Until it has its window and its task-bar entry, its start-up is over and it waits for input.
    bool startedUp() const {
        return started_ &&
               QTest::qWaitFor([this] { return form() && taskBarEntries().size() == 1; }, 30000) &&
               WaitForInputIdle(process_.hProcess, 30000) == 0;
    }
    HWND entry() const { return taskBarEntries().value(0); }
    // Its exit code once it has ended, or -1 if it is still running after 10 s.
    qint64 exitCode() const {
        if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 1;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_ = {};
};

// The executable under FILENAME, with its Qt settings beside it, in a folder of its own.
QString copyOfProgram(const QTemporaryDir &folder, const QString &fileName) {
    const QDir built = QFileInfo(QStringLiteral(HANDSHAKE_PROGRAM)).dir();
    const QString copy = folder.filePath(fileName);
    if (!QFile::copy(QStringLiteral(HANDSHAKE_PROGRAM), copy) ||
        !QFile::copy(built.filePath(QStringLiteral("qt.conf")),
                     folder.filePath(QStringLiteral("qt.conf"))))
        return {};
    return copy;
}

} // namespace

class tst_ProgramWindows : public QObject {
    Q_OBJECT
private slots:
    void taskBarEntryShowsTheApplicationTitle_data();
    void taskBarEntryShowsTheApplicationTitle();
    void executableCarriesTheIconAtEverySize_data();
    void executableCarriesTheIconAtEverySize();
    void minimisedWindowStandsAsItsTaskBarEntry();
    void launcherShowRequest_data();
    void launcherShowRequest();
    void closingEndsTheProgram_data();
    void closingEndsTheProgram();
    void logOffClosesTheWindow();
};

void tst_ProgramWindows::taskBarEntryShowsTheApplicationTitle_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("as installed") << "handshake.exe"
                                  << "handshake";
    QTest::newRow("cut at the first full stop, lower case after the first") << "PPI-DEMO.v2.exe"
                                                                            << "Ppi-demo";
}

void tst_ProgramWindows::taskBarEntryShowsTheApplicationTitle() {
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QTemporaryDir folder;
    const QString path = copyOfProgram(folder, fileName);
    QVERIFY(!path.isEmpty());
    Program program(path);
    QVERIFY(program.startedUp());
    QTRY_VERIFY(IsWindowVisible(program.form()));

    QCOMPARE(program.taskBarEntries().size(), 1);
    QCOMPARE(textOf(program.entry()), title);
    QCOMPARE(GetWindow(program.form(), GW_OWNER), program.entry());
}

// The task bar, Alt+Tab, Explorer and the Start menu each take the size they show from the icon
// the executable carries.
void tst_ProgramWindows::executableCarriesTheIconAtEverySize_data() {
    QTest::addColumn<int>("side");
    for (const int side : {16, 32, 48, 256})
        QTest::addRow("%d px", side) << side;
}

void tst_ProgramWindows::executableCarriesTheIconAtEverySize() {
    QFETCH(int, side);
    const HMODULE program =
        LoadLibraryExW(reinterpret_cast<const wchar_t *>(
                           QDir::toNativeSeparators(QStringLiteral(HANDSHAKE_PROGRAM)).utf16()),
                       nullptr, LOAD_LIBRARY_AS_DATAFILE);
    QVERIFY(program);
    const auto unload = qScopeGuard([program] { FreeLibrary(program); });
    const auto icon = HICON(LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0));
    QVERIFY(icon);
    const auto destroy = qScopeGuard([icon] { DestroyIcon(icon); });
    QCOMPARE(imageOf(icon, side), statedIcon(side));
}

void tst_ProgramWindows::minimisedWindowStandsAsItsTaskBarEntry() {
    Program program(QStringLiteral(HANDSHAKE_PROGRAM));
    QVERIFY(program.startedUp());
    const HWND form = program.form();
    const HWND entry = program.entry();
    QTRY_VERIFY(IsWindowVisible(form));

    // The window's minimise box, or Win+Down.
    SendMessageW(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    QTRY_VERIFY(IsIconic(entry));
    QVERIFY(!IsWindowVisible(form));
    QCOMPARE(program.taskBarEntries(), QList<HWND>{entry});

    // A click on the entry in the task bar.
    SendMessageW(entry, WM_SYSCOMMAND, SC_RESTORE, 0);
    QTRY_VERIFY(IsWindowVisible(form));
    QVERIFY(!IsIconic(entry));
    QVERIFY(!IsIconic(form));
    QTRY_COMPARE(GetForegroundWindow(), form);
    QCOMPARE(program.taskBarEntries(), QList<HWND>{entry});
}

void tst_ProgramWindows::launcherShowRequest_data() {
    QTest::addColumn<int>("show");
    QTest::addColumn<bool>("shownAtStart");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("nothing asked") << -1 << true << false;
    QTest::newRow("normal") << int(SW_SHOWNORMAL) << true << false;
    QTest::newRow("maximised") << int(SW_SHOWMAXIMIZED) << true << true;
    QTest::newRow("minimised and activated") << int(SW_SHOWMINIMIZED) << true << false;
    QTest::newRow("minimised, not activated") << int(SW_SHOWMINNOACTIVE) << false << false;
    QTest::newRow("hidden") << int(SW_HIDE) << true << false;
}

void tst_ProgramWindows::launcherShowRequest() {
    QFETCH(int, show);
    QFETCH(bool, shownAtStart);
    QFETCH(bool, maximised);
    Program program(QStringLiteral(HANDSHAKE_PROGRAM), show);
    QVERIFY(program.startedUp());
    const HWND form = program.form();
    const HWND entry = program.entry();

    if (!shownAtStart) {
        QVERIFY(IsIconic(entry));
        QVERIFY(!IsWindowVisible(form));
        // Restored from the task bar, it shows as stored.
        SendMessageW(entry, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
    QTRY_VERIFY(IsWindowVisible(form));
    QVERIFY(!IsIconic(entry));
    QVERIFY(!IsIconic(form));
    QCOMPARE(bool(IsZoomed(form)), maximised);
    if (!maximised) {
        RECT frame = {};
        GetWindowRect(form, &frame);
        // The stored outer box, frame and caption bar included, as Windows counts it.
        QCOMPARE(QRect(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top),
                 QRect(192, 107, 744, 405));
    }
}

void tst_ProgramWindows::closingEndsTheProgram_data() {
    QTest::addColumn<bool>("throughEntry");
    QTest::addColumn<int>("show");
    QTest::newRow("window's close box") << false << -1;
    QTest::newRow("task-bar entry's Close") << true << -1;
    QTest::newRow("task-bar entry's Close, started minimised") << true << int(SW_SHOWMINNOACTIVE);
}

void tst_ProgramWindows::closingEndsTheProgram() {
    QFETCH(bool, throughEntry);
    QFETCH(int, show);
    Program program(QStringLiteral(HANDSHAKE_PROGRAM), show);
    QVERIFY(program.startedUp());
    const HWND form = program.form();
    const HWND entry = program.entry();

    PostMessageW(throughEntry ? entry : form, WM_SYSCOMMAND, SC_CLOSE, 0);
    QCOMPARE(program.exitCode(), 0);
}

void tst_ProgramWindows::logOffClosesTheWindow() {
    Program program(QStringLiteral(HANDSHAKE_PROGRAM));
    QVERIFY(program.startedUp());
    const HWND window = program.form();
    QTRY_VERIFY(IsWindowVisible(window));

    DWORD_PTR mayEnd = 0;
    QVERIFY(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                                10000, &mayEnd));
    QCOMPARE(mayEnd, DWORD_PTR(TRUE));
    DWORD_PTR answer = 0;
    QVERIFY(SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                                10000, &answer));
    // The window is closed before the message returns: the system may end the process from then on.
    QVERIFY(!IsWindowVisible(window));
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_ProgramWindows)
#include "tst_program_windows.moc"
