#pragma once

#include <string>

namespace fps {

// Facts about the running application that game code asks for.
class Application {
public:
    static const std::string& CompanyName();
    static const std::string& ProductName();
    static void SetNames(std::string company, std::string product);
    // Never true here: there is no editor.
    static bool IsEditor() { return false; }
    // The phone branch of the game's code; off on the desktop unless asked for.
    static bool IsMobile();
    static void SetMobile(bool mobile);
    // Asks the front end to end the run after the current frame.
    static void Quit();
    static bool QuitRequested();
    static void ResetQuit();
};

}  // namespace fps
