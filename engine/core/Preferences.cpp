/*
 * Keeps typed settings in a map and carries them to and from one JSON file. Open resets the store,
 * reads the file and hands its text to Load, which replaces the map once the whole text has proved
 * valid; a damaged file is renamed aside, while an unusable path sets refused_ so that Save leaves
 * it alone. The setters go through Set, which raises dirty_ when a value really changes. Save
 * turns the map into text, passes it to WriteFile and clears dirty_ after that succeeds.
 */
#include "engine/core/Preferences.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"

namespace fps {

namespace {

// Load accepts exactly this number, so raising it makes existing files count as damaged unless
// Load learns to read the old number too.
constexpr int kFormat = 1;
constexpr const char* kFileName = "prefs.json";

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// A write may take fewer bytes than asked, so the loop moves on by what was taken; a signal before
// any byte just retries. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Unlike ==, this tells -0.0 from 0.0.
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Converting a double beyond the float range is undefined, yet the shortest text of FLT_MAX
// ("3.4028235e38") reads back as a double just above it; anything short of FLT_MAX plus half a
// step still means FLT_MAX.
bool DoubleToFloat(double d, float& out) {
    // FLT_MAX is 0x1.fffffep127, so this is the midpoint between it and 2^128. A tie rounds to
    // even, which would be infinity, hence >= in the test below.
    constexpr double kLimit = 0x1.ffffffp127;
    if (!std::isfinite(d) || std::fabs(d) >= kLimit) return false;
    constexpr double kMax = std::numeric_limits<float>::max();
    out = std::fabs(d) > kMax ? static_cast<float>(std::copysign(kMax, d)) : static_cast<float>(d);
    return true;
}

// The double whose shortest text is the float's shortest text, so the file says 0.1 rather than
// 0.10000000149011612; falls back to the exact widening if that would not read back bit for bit.
double FloatForJson(float f) {
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, f);
    double d = 0.0;
    float back = 0.0f;
    // For 0.1f the text is "0.1", which parses to the double 0.1 and narrows back to the same
    // bits, so that double is returned.
    if (written.ec == std::errc() && std::from_chars(text, written.ptr, d).ec == std::errc() &&
        DoubleToFloat(d, back) && SameBits(back, f))
        return d;
    return static_cast<double>(f);
}

std::string SanitizeName(const std::string& name) {
    std::string out;
    bool inMultibyte = false;
    for (unsigned char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == ' ' || c == '-' || c == '_' || c == '.';
        if (plain) {
            out += static_cast<char>(c);
            inMultibyte = false;
        } else if (c >= 0x80 && (c & 0xC0) == 0x80 && inMultibyte) {
            // Continuation byte: one '_' stands for the whole character.
        } else {
            out += '_';
            // Set by a lead byte only, so a stray continuation byte with no lead before it gets
            // its own '_'.
            inMultibyte = c >= 0xC0;
        }
    }
    if (out.empty() || out == "." || out == "..") return "_";
    return out;
}

// An empty HOME counts as unset and the user database is asked instead. An empty result means no
// home was found, and DefaultPath then yields a relative path.
std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

}  // namespace

Preferences::Preferences(std::string path) {
    Open(path);
}

// State is cleared before anything can fail, so every outcome leaves a usable store, and unsaved
// values of the previous path are dropped. An empty path gives a store that lives in memory only.
bool Preferences::Open(const std::string& path) {
    path_ = path;
    values_.clear();
    dirty_ = false;
    refused_ = false;
    refusalLogged_ = false;
    if (path.empty()) return true;

    std::string text;
    std::string reason;
    switch (ReadRegularFile(path, kMaxFileBytes, text, reason)) {
        case FileReadStatus::Missing:
            ClearStaleTemporary();
            return true;
        case FileReadStatus::NotRegular:
        case FileReadStatus::Unreadable:
            // Not ours to move or replace: a folder, a device, a file we may not read.
            refused_ = true;
            Log::Error("Preferences: cannot use '" + path + "' (" + reason +
                       "); it is left as it is, and the game runs on defaults without saving");
            return false;
        case FileReadStatus::TooLarge:
        case FileReadStatus::Ok:
            break;
    }
    ClearStaleTemporary();
    if (!reason.empty()) reason = "it " + reason;
    // A reason set by the read means the text is not parsed and the file goes straight to the
    // damaged branch.
    if (reason.empty() && Load(text, reason)) return true;

    // Keep the damaged file for the player or a bug report instead of overwriting it on save.
    const std::string bad = path + ".bad";
    std::string message = "Preferences: damaged file '" + path + "' (" + reason + ")";
    if (std::rename(path.c_str(), bad.c_str()) == 0)
        message += "; moved to '" + bad + "'";
    else
        message += "; could not move it to '" + bad + "': " + ErrnoText(errno);
    Log::Error(message + "; starting with empty preferences");
    // dirty_ is still false here, so no new file is written until a value changes.
    return false;
}

void Preferences::ClearStaleTemporary() {
    // Left by a save that was killed before its rename; only a plain file is ours.
    const std::string tmp = path_ + ".tmp";
    struct stat st {};
    // lstat does not follow links, so a symbolic link with this name fails the regular-file test
    // and stays.
    if (::lstat(tmp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(tmp.c_str());
}

// Expects text such as {"format": 1, "values": {"volume": {"float": 0.8}}}. Entries collect in a
// local map, so one bad entry rejects the whole file and leaves values_ untouched; each false
// return sets reason for the log.
bool Preferences::Load(const std::string& text, std::string& reason) {
    using nlohmann::json;
    std::map<std::string, Value> loaded;
    try {
        json root;
        LoadError error;
        if (!ParseJson(text, path_, root, error)) {
            reason = error.where + ": " + error.reason;
            return false;
        }
        if (!root.is_object()) {
            reason = "top level is not an object";
            return false;
        }
        auto format = root.find("format");
        if (format == root.end() || !format->is_number_integer() ||
            format->get<std::int64_t>() != kFormat) {
            reason = "missing or unsupported \"format\"";
            return false;
        }
        auto values = root.find("values");
        if (values == root.end() || !values->is_object()) {
            reason = "\"values\" is missing or not an object";
            return false;
        }
        for (const auto& [key, entry] : values->items()) {
            const std::string where = "value '" + key + "' ";
            // The size test also guarantees that begin() below points at an entry.
            if (!entry.is_object() || entry.size() != 1) {
                reason = where + "is not an object with one kind";
                return false;
            }
            const std::string& kind = entry.begin().key();
            const json& value = entry.begin().value();
            if (kind == "int") {
                std::int64_t n = 0;
                // The parser stores non-negative literals as unsigned, and is_number_integer is
                // true for those as well, so the signs are split. Unsigned values are compared
                // before the cast, which keeps huge ones from wrapping: 3000000000 is refused
                // here, while -3000000000 passes and is caught by the range test below.
                if (value.is_number_integer() && !value.is_number_unsigned())
                    n = value.get<std::int64_t>();
                else if (value.is_number_unsigned() &&
                         value.get<std::uint64_t>() <= std::numeric_limits<int>::max())
                    n = static_cast<std::int64_t>(value.get<std::uint64_t>());
                else {
                    reason = where + "is not an int";
                    return false;
                }
                if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
                    reason = where + "is out of the int range";
                    return false;
                }
                loaded[key] = static_cast<int>(n);
            } else if (kind == "float") {
                float f = 0.0f;
                // Whole numbers are accepted too, so 1 loads as 1.0f, while 1e39 is refused as
                // beyond float.
                if (!value.is_number() || !DoubleToFloat(value.get<double>(), f)) {
                    reason = where + "is not a float";
                    return false;
                }
                loaded[key] = f;
            } else if (kind == "string") {
                if (!value.is_string()) {
                    reason = where + "is not a string";
                    return false;
                }
                loaded[key] = value.get<std::string>();
            } else {
                reason = where + "has unknown kind '" + kind + "'";
                return false;
            }
        }
    } catch (const json::exception& e) {
        reason = e.what();
        return false;
    }
    values_ = std::move(loaded);
    return true;
}

// Uses find, so reading a missing key does not insert it. Nothing is converted between kinds: a
// key holding the float 2.5 gives the default here.
int Preferences::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : defaultValue;
}

void Preferences::Set(const std::string& key, Value value) {
    auto it = values_.find(key);
    // Equal indexes mean equal kinds, so newFloat below is non-null whenever oldFloat is. A change
    // of kind skips the comparison and is stored even if the numbers match, as with int 1 and
    // float 1.
    if (it != values_.end() && it->second.index() == value.index()) {
        // Bitwise for floats: -0.0 must replace 0.0, and an unchanged value must not dirty.
        const float* oldFloat = std::get_if<float>(&it->second);
        const float* newFloat = std::get_if<float>(&value);
        if (oldFloat ? SameBits(*oldFloat, *newFloat) : it->second == value) return;
    }
    values_[key] = std::move(value);
    dirty_ = true;
}

void Preferences::SetInt(const std::string& key, int value) {
    Set(key, value);
}

void Preferences::SetFloat(const std::string& key, float value) {
    // Refusing returns before Set, so the key keeps its earlier value and dirty_ does not change.
    if (!std::isfinite(value)) {
        Log::Warning("Preferences: ignored a non-finite value for '" + key + "'");
        return;
    }
    Set(key, value);
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

bool Preferences::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
    // Deleting an absent key changes nothing, so it does not cause a file write.
    if (values_.erase(key) != 0) dirty_ = true;
}

void Preferences::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool Preferences::Save() {
    // Comes before the refusal test, so a refused store with no changes still reports success. A
    // store without a path reports success too, but stays dirty.
    if (path_.empty() || !dirty_) return true;
    if (refused_) {
        // One warning per Open, however often the game tries to save.
        if (!refusalLogged_)
            Log::Warning("Preferences: not saving over '" + path_ + "', which could not be used");
        refusalLogged_ = true;
        return false;
    }

    std::string text;
    try {
        nlohmann::json values = nlohmann::json::object();
        // Each value is wrapped in its kind, since a bare JSON number would not say whether to
        // load it as int or float.
        for (const auto& [key, value] : values_) {
            if (const int* i = std::get_if<int>(&value))
                values[key] = {{"int", *i}};
            else if (const float* f = std::get_if<float>(&value))
                values[key] = {{"float", FloatForJson(*f)}};
            else
                values[key] = {{"string", std::get<std::string>(value)}};
        }
        const nlohmann::json root = {{"format", kFormat}, {"values", std::move(values)}};
        // Invalid UTF-8 is written as U+FFFD rather than making the whole file unsavable.
        text = root.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    } catch (const nlohmann::json::exception& e) {
        Log::Error("Preferences: could not save '" + path_ + "': " + e.what());
        return false;
    }

    if (!WriteFile(text)) return false;
    // Reached only after a complete write, so a failed save is tried again on the next call.
    dirty_ = false;
    return true;
}

bool Preferences::WriteFile(const std::string& text) {
    namespace fs = std::filesystem;
    // Takes the error number as an argument because close and unlink can overwrite errno; callers
    // that clean up first copy it beforehand.
    auto fail = [this](const std::string& what, int err) {
        Log::Error("Preferences: could not save '" + path_ + "': " + what + ": " + ErrnoText(err));
        return false;
    };

    const fs::path parent = fs::path(path_).parent_path();
    // A bare file name has no parent, so nothing is created and the current folder is synced at
    // the end. Folders that already exist are not an error.
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) return fail("cannot create '" + parent.string() + "'", ec.value());
    }

    // Written beside the target and renamed over it, so a reader never sees a partial file.
    const std::string tmp = path_ + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create '" + tmp + "'", errno);
    // The data must reach the disk before the rename; otherwise a power cut could leave the new
    // name pointing at an empty or partial file.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("cannot write '" + tmp + "'", err);
    }
    // close can still report a write error, so the old file is not replaced until it has
    // succeeded.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot write '" + tmp + "'", err);
    }
    // Both names are in the same folder, hence normally on one file system, where rename swaps the
    // file in a single step.
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot replace the file", err);
    }

    // Without this the rename itself may not survive a power cut. The new file is already in
    // place, but report it so the store stays dirty and the next save tries again.
    const std::string dir = parent.empty() ? "." : parent.string();
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return fail("cannot open folder '" + dir + "'", errno);
    if (::fsync(dirFd) != 0) {
        int err = errno;
        ::close(dirFd);
        return fail("cannot sync folder '" + dir + "'", err);
    }
    ::close(dirFd);
    return true;
}

// With XDG_DATA_HOME unset and /home/player as home, "My Co" and "Game:2" give
// /home/player/.local/share/My Co/Game_2/prefs.json. Only the path is built here; the folders are
// created on the first save.
std::string Preferences::DefaultPath(const std::string& company, const std::string& product) {
    namespace fs = std::filesystem;
    fs::path base;
    // Relative values are to be ignored, by the XDG rules.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const std::string home = HomeDirectory();
        if (!home.empty()) base = fs::path(home) / ".local" / "share";
    }
    return (base / SanitizeName(company) / SanitizeName(product) / kFileName).string();
}

Preferences& Preferences::Current() {
    // Constructed on the first call and shared by all callers afterwards.
    static Preferences current;
    return current;
}

void Preferences::SetCurrentPath(const std::string& path) {
    // The result is dropped because Open logs its own failures and leaves an empty store the game
    // can run on.
    Current().Open(path);
}

}  // namespace fps
