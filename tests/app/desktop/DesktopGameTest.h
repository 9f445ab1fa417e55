#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "app/desktop/DesktopGame.h"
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
