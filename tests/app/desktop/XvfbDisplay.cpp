#include "tests/app/desktop/XvfbDisplay.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace fps::test {

namespace {
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        // The last entry has no colon. Ending it at the string's size puts start one past the
        // size, which stops the loop.
        if (end == std::string::npos) end = p.size();
        std::string file = p.substr(start, end - start) + "/" + program;
        if (access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}
}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) {
    // The software rasteriser draws on the calling thread: fewer threads for
    // the sanitizers' leak check to stop at exit, and the same pixels.
    setenv("LP_NUM_THREADS", "0", 0);
    if (!OnPath("Xvfb")) {
        problem_ = "Xvfb is not installed (scripts/install-deps.sh installs xvfb)";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        problem_ = "no pipe for Xvfb";
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test, also when the test aborts (a failed
        // sanitizer check skips every destructor).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // id reveals that case.
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        // The write end of the pipe stays open across exec, so the server can be told its number.
        const std::string fd = std::to_string(fds[1]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // _exit keeps a failed child from running the test program's exit handlers. Its end of the
        // pipe closes, which the parent sees as end of file.
        _exit(127);
    }
    // Without this close the parent would itself keep the pipe open, and read would not report end
    // of file when the server dies.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        problem_ = "could not start Xvfb";
        return;
    }
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    // The number may arrive in pieces, so reading goes on up to the newline; each wait lasts at
    // most 20 seconds.
    while (number.find('\n') == std::string::npos && poll(&pfd, 1, 20000) > 0) {
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    if (number.empty()) {
        problem_ = "Xvfb did not start";
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        // The child is already reaped, so the destructor must not signal or wait for this id
        // again.
        pid_ = -1;
        return;
    }
    display_ = ":" + number;
    if (const char* d = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        previousDisplay_ = d;
    }
    setenv("DISPLAY", display_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (hadDisplay_)
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
    else if (!display_.empty())
        unsetenv("DISPLAY");
}

#if defined(__SANITIZE_ADDRESS__)
namespace {
bool windowLibrariesLoaded = false;
}  // namespace
#endif

void KeepWindowLibrariesLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    windowLibrariesLoaded = true;
#endif
    for (const char* lib : {"libGL.so.1",        "libGLX.so.0",
                            "libGLX_mesa.so.0",  "libX11.so.6",
                            "libX11-xcb.so.1",   "libxcb.so.1",
                            "libXext.so.6",      "libXcursor.so.1",
                            "libXi.so.6",        "libXrandr.so.2",
                            "libXfixes.so.3",    "libXrender.so.1",
                            "libXss.so.1",       "libXinerama.so.1",
                            "libxkbcommon.so.0", "libasound.so.2",
                            "libopenal.so.1",    "libudev.so.1",
                            "libEGL.so.1",       "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

}  // namespace fps::test

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit reads the thread-local storage of every library the
// process loaded. With the window system's stack loaded (Mesa, GLX, OpenAL),
// this toolchain's leak checker follows a stale entry of that storage and
// crashes, whichever test runs. A process that opened a window therefore
// skips the check at exit; address and undefined-behaviour checks stay on,
// and the game's own code is leak-checked by the headless tests.
extern "C" int __lsan_is_turned_off() {
    return fps::test::windowLibrariesLoaded ? 1 : 0;
}
#endif
