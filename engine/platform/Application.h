#pragma once

#include <string>

namespace fps {

class ConsentStorage;

// Whether the user lets the game track them across apps, as the platform
// asks once and then remembers.
enum class TrackingAuthorization { NotDetermined, Restricted, Denied, Authorized };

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
    // What the platform answers when asked for tracking; no dialog exists
    // here, so it is a setting (NotDetermined until set).
    static TrackingAuthorization TrackingAuthorizationStatus();
    static void SetTrackingAuthorizationStatus(TrackingAuthorization status);
    // The stored preferences (Preferences::Current()) seen as the consent
    // manager's storage.
    static ConsentStorage& SharedPreferences();
};

}  // namespace fps
