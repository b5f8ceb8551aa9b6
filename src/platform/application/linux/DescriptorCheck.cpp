#include "platform/application/linux/DescriptorCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Free descriptors that Qt's X platform takes until the first window is on the screen: the X
// connection, the wake-ups of three event loops (ours, the X event reader's, the session bus
// thread's) and the session bus's connection with what comes with it, 6 or 7 measured under Xvfb;
// and room for what a desktop session adds (the accessibility bus, an input method, the plugins
// of its theme), and for the checks made before Qt starts, each of which opens and closes one
// connection.
constexpr int windowDescriptors = 12;

// How many more descriptors the process could open right now, counted up to `atMost`.
int openable(int atMost) {
    std::vector<int> opened;
    for (int fd = 0;
         int(opened.size()) < atMost && (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        opened.push_back(fd);
    for (const int fd : opened)
        close(fd);
    return int(opened.size());
}

} // namespace

namespace descriptorCheck {

void openClosedStandardOnes() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, as the lower ones are open by now.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0)
            close(opened);
    }
}

void endUnlessEnoughFree(const char *program) {
    const int free = openable(windowDescriptors);
    if (free >= windowDescriptors)
        return;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    std::fprintf(stderr,
                 "%s: too few file descriptors to open a window: %d free, %d needed (limit %llu)\n",
                 program, free, windowDescriptors, static_cast<unsigned long long>(limit.rlim_cur));
    std::exit(tooFewDescriptorsExitCode);
}

} // namespace descriptorCheck
