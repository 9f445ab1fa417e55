/*
 * Copies the agent and cell sizes into one settings object at start, has the navigation system
 * build a mesh from the scene, and keeps the outcome for Built(). Success logs the time taken;
 * failure logs the scene's name and leaves Built() false.
 */
#include "game/level/LevelNavigation.h"

#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"

void LevelNavigation::Reflect(fps::TypeBuilder<LevelNavigation>& b) {
    b.Field("agentRadius", &LevelNavigation::agentRadius)
        .Field("agentHeight", &LevelNavigation::agentHeight)
        .Field("agentClimb", &LevelNavigation::agentClimb)
        .Field("agentMaxSlope", &LevelNavigation::agentMaxSlope)
        .Field("cellSize", &LevelNavigation::cellSize)
        .Field("cellHeight", &LevelNavigation::cellHeight);
}

void LevelNavigation::OnStart() {
    fps::NavMeshSettings settings;
    settings.agentRadius = agentRadius;
    settings.agentHeight = agentHeight;
    settings.agentClimb = agentClimb;
    settings.agentMaxSlope = agentMaxSlope;
    settings.cellSize = cellSize;
    settings.cellHeight = cellHeight;
    // A steady clock is unaffected by changes to the system time, so the measured span cannot come
    // out negative.
    auto t0 = std::chrono::steady_clock::now();
    built_ = GetWorld().System<fps::NavSystem>().BuildFromScene(settings);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!built_) {
        fps::Log::Error("navigation mesh of scene '" + GetWorld().ActiveSceneName() +
                        "' could not be built");
        return;
    }
    char line[128];
    std::snprintf(line, sizeof line, "navigation mesh built in %.0f ms", ms);
    fps::Log::Info(line);
}
