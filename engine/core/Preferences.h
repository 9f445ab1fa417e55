#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <variant>

namespace fps {

// Small key-to-value store that survives between runs of the game (volume, bindings, last level).
// Each key holds one int, float or string. The file is JSON, rewritten whole and atomically, so a
// crash or power cut leaves either the previous or the new values. Not thread-safe: the game
// reads and writes it from the main thread.
class Preferences {
public:
    // Far beyond any real store; refuses runaway files before parsing them.
    static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

    Preferences() = default;
    explicit Preferences(std::string path);

    // Loads `path` and makes it the save target. A missing file gives an empty store. A regular
    // file that is damaged (not the format, nested deeper than the content limit, larger than
    // kMaxFileBytes, bytes after the JSON) is logged, moved aside to `path + ".bad"` so the
    // player's data is not lost, and the store starts empty. Anything else at the path (a folder,
    // FIFO, device, a file that cannot be read) is logged and left untouched: the store starts
    // empty and never saves over it. Both return false. A temporary file left by a killed save
    // is removed.
    bool Open(const std::string& path);
    const std::string& Path() const { return path_; }

    // A key of another kind reads as the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

    // Setting replaces whatever kind the key held. NaN and infinities have no JSON form, so
    // SetFloat refuses them with a warning rather than write a file that would not load.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the store if it changed since the last load or save. On failure the error is logged,
    // the store stays dirty and the previous file is left as it was.
    bool Save();
    bool IsDirty() const { return dirty_; }

    // $XDG_DATA_HOME/<company>/<product>/prefs.json, else $HOME/.local/share/...; both names are
    // reduced to plain file-name characters so they stay one folder each.
    static std::string DefaultPath(const std::string& company, const std::string& product);

    // The store the game uses; empty and unbacked until the application sets its path.
    static Preferences& Current();
    static void SetCurrentPath(const std::string& path);

private:
    using Value = std::variant<int, float, std::string>;

    void Set(const std::string& key, Value value);
    bool Load(const std::string& text, std::string& reason);
    bool WriteFile(const std::string& text);
    void ClearStaleTemporary();

    std::string path_;
    std::map<std::string, Value> values_;  // sorted, so the file's key order is stable
    bool dirty_ = false;
    bool refused_ = false;
    bool refusalLogged_ = false;
};

}  // namespace fps
