#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

bool IsImageName(const std::string& s) {
    for (const char* ext : {".png", ".jpg", ".jpeg", ".tga", ".bmp"})
        if (s.size() > std::string(ext).size() && s.ends_with(ext)) return true;
    return false;
}

// Texture names under a "texture" key (sprites, mesh renderers) and any other
// string naming an image file, with their JSON pointers.
void CollectTextureNames(const nlohmann::json& j, const std::string& at,
                         std::vector<std::pair<std::string, std::string>>& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (IsImageName(s) || (at.ends_with("/texture") && !s.empty())) out.emplace_back(at, s);
        return;
    }
    if (j.is_object())
        for (const auto& [key, value] : j.items())
            CollectTextureNames(value, at + "/" + key, out);
    if (j.is_array())
        for (std::size_t i = 0; i < j.size(); ++i)
            CollectTextureNames(j[i], at + "/" + std::to_string(i), out);
}

// A texture named by shipped content and missing from the resources shows the
// placeholder checker in the game.
TEST(ShippedTexturesTest, EveryTextureThatContentNamesExists) {
    const fs::path content = FPS_CONTENT_DIR;
    ASSERT_TRUE(fs::is_directory(content)) << content;
    const fs::path resources = content / "resources";
    int named = 0;
    for (const auto& entry : fs::recursive_directory_iterator(content)) {
        const fs::path& file = entry.path();
        const std::string ext = file.extension().string();
        if (!entry.is_regular_file() || (ext != ".json" && ext != ".gltf")) continue;
        std::ifstream in(file);
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << file;
        if (ext == ".gltf") {
            // glTF images are relative to the model file; embedded ones are data URIs.
            if (!j.contains("images")) continue;
            for (const auto& image : j["images"]) {
                const std::string uri = image.value("uri", "");
                if (uri.empty() || uri.starts_with("data:")) continue;
                ++named;
                EXPECT_TRUE(fs::is_regular_file(file.parent_path() / uri)) << file << ": " << uri;
            }
            continue;
        }
        std::vector<std::pair<std::string, std::string>> names;
        CollectTextureNames(j, "", names);
        for (const auto& [at, name] : names) {
            ++named;
            EXPECT_TRUE(fs::is_regular_file(resources / name))
                << file << " at " << at << " names " << name << ", which is not in " << resources;
        }
    }
    // The mission pointer's two icons at least.
    EXPECT_GE(named, 2);
}

}  // namespace
