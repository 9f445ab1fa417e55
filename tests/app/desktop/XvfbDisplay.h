#pragma once

#include <sys/types.h>
#include <string>

namespace fps::test {

// A private X server (Xvfb) on a display number it picks itself, with
// DISPLAY pointing at it while this lives. Mesa draws into it with its
// software rasteriser, so GL tests run the same on any machine.
class XvfbDisplay {
public:
    XvfbDisplay(int width, int height);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Running() const { return pid_ > 0 && !display_.empty(); }
    // Why the server is not running (for the skip message).
    const std::string& Problem() const { return problem_; }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
    std::string problem_;
};

// The window system and GL libraries are loaded and unloaded by SDL and
// Mesa as windows come and go; kept loaded, their leftovers are reported
// under their own names (and suppressed) instead of as unknown code, and the
// leak check at exit never reads the thread-local storage of a library that
// was unloaded (SDL unloads libudev when its input stops).
void KeepWindowLibrariesLoaded();

}  // namespace fps::test
