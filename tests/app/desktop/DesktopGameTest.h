#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "app/desktop/DesktopGame.h"
#include "engine/core/Preferences.h"
#include "game/localization/Localizator.h"
#include "tests/app/desktop/XvfbDisplay.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {

// A desktop game in a window of a private X server, its stored preferences
// in a folder of the test's own. Skips when no X server can be started.
class DesktopGameTest : public ::testing::Test {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

protected:
    void SetUp() override {
        KeepWindowLibrariesLoaded();
        display_ = std::make_unique<XvfbDisplay>(kWidth, kHeight);
        if (!display_->Running()) GTEST_SKIP() << display_->Problem();
        setenv("SDL_VIDEODRIVER", "x11", 1);
        dir_ = MakeTempDir();
        options_.prefsPath = dir_ + "/prefs.json";
        options_.quiet = true;
        options_.scene = "Level1";
    }
    void TearDown() override {
        game_.reset();
        unsetenv("SDL_VIDEODRIVER");
        if (!dir_.empty()) RemoveTree(dir_);
    }

    // Opens the window on options_.scene; no frame has run yet.
    void StartGame() {
        game_ = std::make_unique<DesktopGame>(options_);
        DesktopWindow::Settings ws;
        ws.width = kWidth;
        ws.height = kHeight;
        ws.vsync = false;
        std::string error;
        ASSERT_TRUE(game_->Start(error, ws)) << error;
    }

    // Stores `code` as the player's language choice, as the language buttons
    // do, before the game starts.
    void StoreLanguage(const std::string& code) {
        const auto& list = Localizator::LocaleList();
        int index = -1;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].localeName == code) index = static_cast<int>(i);
        ASSERT_GE(index, 0) << code;
        fps::Preferences prefs;
        prefs.Open(options_.prefsPath);
        prefs.SetInt(Localizator::LOCALE_SAVE_KEY, index);
        ASSERT_TRUE(prefs.Save());
    }
    // The shipped locale table of `code`; an empty value when unreadable.
    static nlohmann::json LocaleTable(const std::string& code) {
        std::ifstream in(std::string(GAME_CONTENT_DIR) + "/resources/Locales/" + code + ".json");
        return nlohmann::json::parse(in, nullptr, false);
    }

    // Where a test keeps a picture it made, for a person to look at.
    static std::string ArtifactPath(const std::string& name) {
        std::filesystem::create_directories(FPS_TEST_ARTIFACT_DIR);
        return std::string(FPS_TEST_ARTIFACT_DIR) + "/" + name;
    }

    std::unique_ptr<XvfbDisplay> display_;
    std::string dir_;
    AppOptions options_;
    std::unique_ptr<DesktopGame> game_;
};

}  // namespace fps::test
