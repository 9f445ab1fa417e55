/*
 * Holds the running application's settings in file-local variables that the static methods of
 * Application read and replace. Quitting is a request: Quit raises a flag that stays up, however
 * often it is read, until ResetQuit clears it. Consent data takes another path, through a small
 * adapter that passes string reads and writes on to whichever preferences store is current.
 */
#include "engine/platform/Application.h"

#include "engine/core/Preferences.h"
#include "engine/platform/AdSdk.h"

namespace fps {

namespace {
std::string g_company = "Fieldcraft Games";
std::string g_product = "fpsgame";
bool g_mobile = false;
bool g_quit = false;
TrackingAuthorization g_tracking = TrackingAuthorization::NotDetermined;

// Looks the store up on each use: its path (and so its contents) changes
// when the application or a test opens another file.
class PreferencesStorage : public ConsentStorage {
public:
    std::string GetString(const std::string& key) const override {
        return Preferences::Current().GetString(key);
    }
    void SetString(const std::string& key, const std::string& value) override {
        Preferences::Current().SetString(key, value);
    }
};
}  // namespace

const std::string& Application::CompanyName() {
    return g_company;
}
const std::string& Application::ProductName() {
    return g_product;
}
// CompanyName and ProductName return references to these strings, so a reference kept from before
// this call shows the new names afterwards.
void Application::SetNames(std::string company, std::string product) {
    g_company = std::move(company);
    g_product = std::move(product);
}
bool Application::IsMobile() {
    return g_mobile;
}
void Application::SetMobile(bool mobile) {
    g_mobile = mobile;
}
void Application::Quit() {
    g_quit = true;
}
bool Application::QuitRequested() {
    return g_quit;
}
void Application::ResetQuit() {
    g_quit = false;
}
TrackingAuthorization Application::TrackingAuthorizationStatus() {
    return g_tracking;
}
void Application::SetTrackingAuthorizationStatus(TrackingAuthorization status) {
    g_tracking = status;
}
ConsentStorage& Application::SharedPreferences() {
    // Built on first use and shared by later callers.
    static PreferencesStorage storage;
    return storage;
}

}  // namespace fps
