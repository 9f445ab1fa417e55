/*
 * Builds the world a test runs in, on either the default content or a temporary folder that lives
 * as long as the object. The path helpers report absence or failure as an empty string, and an
 * empty root means there is no folder to remove.
 */
#include "tests/harness/TestWorld.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fps::test {

namespace fs = std::filesystem;

TestWorld::TestWorld() : world_(std::make_unique<World>()) {}

TestWorld::TestWorld(std::string tempRoot) : tempRoot_(std::move(tempRoot)) {
    WorldOptions o;
    o.contentRoot = tempRoot_;
    world_ = std::make_unique<World>(o);
}

std::unique_ptr<TestWorld> TestWorld::WithTempContent() {
    return std::unique_ptr<TestWorld>(new TestWorld(MakeTempDir()));
}

TestWorld::~TestWorld() {
    // The world goes first, so nothing in it can still be using the content folder when that is
    // deleted.
    world_.reset();
    if (!tempRoot_.empty()) RemoveTree(tempRoot_);
}

void TestWorld::WriteContent(const std::string& relativePath, const std::string& text) {
    fs::path p = fs::path(world_->ContentRoot()) / relativePath;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

void TestWorld::StepPhysics(int n) {
    auto target = world_->Clock().PhysicsStepCount() + static_cast<std::uint64_t>(n);
    // Counts physics steps, not frames, since one frame need not run exactly one; the total may
    // pass the target.
    while (world_->Clock().PhysicsStepCount() < target)
        world_->Step();
}

std::string SharedDataPath(const std::string& relative) {
    fs::path p = fs::path(FPS_SHARED_DATA_DIR) / relative;
    std::error_code ec;
    return fs::exists(p, ec) ? p.string() : std::string();
}

std::string FixturePath(const std::string& testSourceDir, const std::string& name) {
    return (fs::path(testSourceDir) / name).string();
}

std::string MakeTempDir() {
    std::string tmpl = (fs::temp_directory_path() / "fpsgame-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer.
    char* made = mkdtemp(tmpl.data());
    return made ? std::string(made) : std::string();
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

}  // namespace fps::test
