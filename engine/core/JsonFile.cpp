#include "engine/core/JsonFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/LoadContext.h"

namespace fps {

namespace {

struct LineColumn {
    std::size_t line = 1, column = 1;
};

LineColumn LocateOffset(std::string_view text, std::size_t offset) {
    LineColumn lc;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lc.line;
            lc.column = 1;
        } else {
            ++lc.column;
        }
    }
    return lc;
}

std::string Where(std::string_view text, std::size_t offset) {
    LineColumn lc = LocateOffset(text, offset);
    return std::to_string(lc.line) + ":" + std::to_string(lc.column);
}

// Finds the first bracket that opens a level deeper than the limit, skipping
// strings, so deep input is refused before any recursive walk.
bool FindTooDeep(std::string_view text, std::size_t& offset) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (inString) {
            if (ch == '\\')
                ++i;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > kMaxJsonDepth) {
                offset = i;
                return true;
            }
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

bool ParseJson(std::string_view text, const std::string& file, nlohmann::json& out,
               LoadError& error) {
    // A raw NUL is never valid JSON; some parsers stop reading at it instead.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        error = {file, Where(text, nul), "not valid JSON: a NUL byte"};
        return false;
    }
    std::size_t deep = 0;
    if (FindTooDeep(text, deep)) {
        error = {file, Where(text, deep),
                 "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
        return false;
    }
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // nlohmann's byte position is one past the offending byte.
        std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        std::string reason = e.what();
        auto p = reason.find("parse error");
        if (p != std::string::npos) reason = reason.substr(p);
        error = {file, Where(text, at), "not valid JSON: " + reason};
    } catch (const std::exception& e) {
        error = {file, "", std::string("not valid JSON: ") + e.what()};
    }
    return false;
}

bool ReadTextFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

bool ReadJsonFile(const std::string& path, nlohmann::json& out, LoadError& error) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        error = {path, "", "cannot read the file"};
        return false;
    }
    return ParseJson(text, path, out, error);
}

}  // namespace fps
