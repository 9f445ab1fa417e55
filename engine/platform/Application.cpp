/*
 * Keeps the application's names, phone switch and quit request in plain globals without a lock;
 * Quit only raises a flag, which stays up until ResetQuit, so whoever runs the frames has to poll
 * QuitRequested.
 */
#include "engine/platform/Application.h"

namespace fps {

namespace {
std::string g_company = "Fieldcraft Games";
std::string g_product = "fpsgame";
bool g_mobile = false;
bool g_quit = false;
}  // namespace

const std::string& Application::CompanyName() {
    return g_company;
}
const std::string& Application::ProductName() {
    return g_product;
}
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

}  // namespace fps
