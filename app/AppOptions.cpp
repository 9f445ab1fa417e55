/*
 * Turns the command-line arguments into an AppOptions and supplies the usage text. ParseAppOptions
 * walks the list once, writing straight into the caller's struct, and the two helpers convert the
 * numeric values strictly, so trailing text is refused. Once the walk is over it checks which
 * options exclude each other. The first problem found ends the parse with false and a message in
 * `error`.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <cmath>

namespace {
// from_chars takes no leading space or sign for an unsigned value and reports overflow through ec.
// It stops quietly at the first non-digit, so the pointer check is what refuses "12x".
bool ParseU64(const std::string& s, std::uint64_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool ParseSeconds(const std::string& s, double& v) {
    // stod throws both when there is no number and when it is out of range ("1e999"), and either
    // becomes a plain false. It does accept "inf" and "nan", hence the isfinite test.
    try {
        std::size_t used = 0;
        v = std::stod(s, &used);
        return used == s.size() && std::isfinite(v) && v > 0;
    } catch (...) {
        return false;
    }
}
}  // namespace

const char* AppUsage() {
    return "usage: fpsgame [--headless [--campaign]] [--scene NAME] [--seed N]\n"
           "               [--max-time SECONDS] [--difficulty easy|normal|hard]\n"
           "               [--autopilot bot|human] [--prefs PATH] [--content DIR]\n"
           "               [--quiet | --verbose] [--touch] [--stand-still]\n"
           "               [--show-fps] [--fullscreen] [--record FILE | --replay FILE]\n";
}

// Options not named keep what the caller put in `out`, and a repeated one takes its last value.
// After a failure `out` may be partly filled in.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Advances the loop's own index, so the value is not read again as an option: for
            // "--seed 7" at i = 0, this moves i to 1 and the loop goes on at 2.
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--campaign") {
            out.campaign = true;
        } else if (a == "--quiet") {
            out.quiet = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--touch") {
            out.mobile = true;
        } else if (a == "--stand-still") {
            out.standStill = true;
        } else if (a == "--show-fps") {
            out.showFps = true;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a later bad option still fails.
            out.help = true;
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
        } else if (a == "--prefs") {
            if (!value(out.prefsPath)) return false;
        } else if (a == "--content") {
            if (!value(out.contentRoot)) return false;
        } else if (a == "--record") {
            if (!value(out.recordPath)) return false;
        } else if (a == "--replay") {
            if (!value(out.replayPath)) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseU64(v, out.seed)) {
                error = "--seed takes a whole number, not '" + v + "'";
                return false;
            }
        } else if (a == "--difficulty") {
            if (!value(v)) return false;
            if (!ParseDifficulty(v, out.difficulty)) {
                error = "--difficulty takes easy, normal or hard, not '" + v + "'";
                return false;
            }
            // Set only once the value has parsed; it tells an explicit choice of the default
            // difficulty from no choice.
            out.difficultyGiven = true;
        } else if (a == "--autopilot") {
            if (!value(v)) return false;
            if (v == "bot") {
                out.autopilot = AutopilotStyle::Bot;
            } else if (v == "human") {
                out.autopilot = AutopilotStyle::Human;
            } else {
                error = "--autopilot takes bot or human, not '" + v + "'";
                return false;
            }
        } else if (a == "--max-time") {
            if (!value(v)) return false;
            if (!ParseSeconds(v, out.maxTime)) {
                error = "--max-time takes a positive number of seconds, not '" + v + "'";
                return false;
            }
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // These checks wait until every argument is read, so the order of the options doesn't matter.
    // An empty string counts as not given.
    if (out.quiet && out.verbose) {
        error = "--quiet and --verbose cannot be used together";
        return false;
    }
    if (out.campaign && (!out.scene.empty() || !out.replayPath.empty())) {
        error = "--campaign starts at the main menu; it takes no --scene or --replay";
        return false;
    }
    // A campaign's runs are not recorded: record one level with --scene.
    if (out.campaign && !out.recordPath.empty()) {
        error = "--campaign cannot be recorded; record one level with --scene NAME --record FILE";
        return false;
    }
    if (!out.recordPath.empty() && !out.replayPath.empty()) {
        error = "--record and --replay cannot be used together";
        return false;
    }
    return true;
}
