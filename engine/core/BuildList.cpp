/*
 * Checks the names that content gives for files and scenes before they are used. IsSafeContentPath
 * walks a path part by part, and ParseBuildList applies it to each scene name along with the
 * stricter rules of the build list. ReadBuildList puts the file reading in front. The first
 * problem ends the check, and its position comes from the LoadContext path built up on the way.
 */
#include "engine/core/BuildList.h"

#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"

namespace fps {

bool IsSafeContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    for (char ch : path)
        if (ch == '\\' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
    std::size_t start = 0;
    while (true) {
        auto end = path.find('/', start);
        // For the last part end is npos, and substr cuts the oversized length to what remains.
        // "a//b" and "a/" both yield an empty part and are refused.
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

bool ParseBuildList(const nlohmann::json& j, const std::string& file,
                    std::vector<std::string>& scenes, LoadError& error) {
    LoadContext ctx(file);
    auto fail = [&](std::string reason) {
        ctx.Fail(std::move(reason));
        error = ctx.Error();
        return false;
    };
    if (!j.is_object()) return fail("expected a build list: {\"scenes\": [names...]}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "scenes") {
            // No Pop is needed on the failing paths: fail copies the error with its position, and
            // ctx ends with the function.
            ctx.Push(it.key());
            return fail("unknown key " + QuoteForMessage(it.key()) + " in the build list");
        }
    if (!j.contains("scenes")) return fail("the build list has no \"scenes\" array");
    ctx.Push("scenes");
    const auto& list = j["scenes"];
    if (!list.is_array() || list.empty())
        return fail("\"scenes\" must be an array of scene names, \"MainMenu\" first");
    std::vector<std::string> names;
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        ctx.Push(i);
        if (!list[i].is_string()) return fail("expected a scene name");
        const std::string& name = list[i].get_ref<const std::string&>();
        // IsSafeContentPath accepts folders, so the slash needs its own test.
        if (!IsSafeContentPath(name) || name.find('/') != std::string::npos)
            return fail("scene name " + QuoteForMessage(name) +
                        " is not a plain file name (no folders, \"..\" or control bytes)");
        if (i == 0 && name != kFirstSceneName)
            return fail("the scene at index 0 must be \"MainMenu\", not " + QuoteForMessage(name));
        // ["MainMenu", "A", "A"] fails at index 2, where insert finds "A" already present.
        if (!seen.insert(name).second)
            return fail("scene " + QuoteForMessage(name) + " is listed twice");
        names.push_back(name);
        ctx.Pop();
    }
    scenes = std::move(names);
    return true;
}

bool ReadBuildList(const std::string& file, std::vector<std::string>& scenes, LoadError& error) {
    nlohmann::json j;
    if (!ReadJsonFile(file, j, error)) return false;
    return ParseBuildList(j, file, scenes, error);
}

}  // namespace fps
