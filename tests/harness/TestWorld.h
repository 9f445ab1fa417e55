#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace fps::test {

// A world for scenario tests: fixed 1/60 s frames, the log captured, and a
// content folder that is the shipped one or a temporary one the test fills.
class TestWorld {
public:
    // Shipped content.
    TestWorld();
    // A fresh temporary content folder (removed afterwards).
    static std::unique_ptr<TestWorld> WithTempContent();
    ~TestWorld();

    World& world() { return *world_; }
    LogCapture& log() { return log_; }
    const std::string& contentRoot() const { return world_->ContentRoot(); }

    // Writes a file under the content folder, making folders as needed.
    void WriteContent(const std::string& relativePath, const std::string& text);
    // Steps frames until at least `n` physics steps have run.
    void StepPhysics(int n);

private:
    explicit TestWorld(std::string tempRoot);
    std::string tempRoot_;
    LogCapture log_;
    std::unique_ptr<World> world_;
};

// A folder of the shared test data beside the project, or empty when it is
// absent (tests then skip, saying why).
std::string SharedDataPath(const std::string& relative);
// A file next to the running test's sources.
std::string FixturePath(const std::string& testSourceDir, const std::string& name);
// A new empty temporary folder.
std::string MakeTempDir();
void RemoveTree(const std::string& path);

}  // namespace fps::test
