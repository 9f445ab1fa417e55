/*
 * Parses the command line and hands the process over to one runner, whose result becomes the exit
 * code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/CampaignRunner.h"
#include "app/HeadlessRunner.h"
#include "app/desktop/DesktopGame.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    AppOptions options;
    std::string error;
    if (!ParseAppOptions(args, options, error)) {
        std::fprintf(stderr, "fpsgame: %s\n%s", error.c_str(), AppUsage());
        return 2;
    }
    if (options.help) {
        std::printf("%s", AppUsage());
        return 0;
    }
    // Tested first, so `campaign` picks a runner only when `headless` is set too.
    if (!options.headless) return RunDesktop(options);
    if (options.campaign) return RunCampaign(options);
    return RunHeadless(options);
}
