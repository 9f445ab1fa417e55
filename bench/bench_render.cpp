// The GL renderer on this machine's driver (Mesa's llvmpipe under Xvfb in
// CI): a field of 3,000 static boxes drawn with shadows, against a bare
// instanced draw of the same boxes with a flat shader and a buffer filled
// once; and the first level's frame time percentiles in the desktop loop.
// Needs a display: run it under `xvfb-run -a`.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/desktop/DesktopGame.h"
#include "app/FrameTimes.h"
#include "bench/RatioRuns.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlShader.h"

namespace {

// Times the full renderer and a hand-written instanced draw over one shared box field, then
// measures a game level by itself. The field is built once, on the first call to Field(), and it
// owns the game whose GL context both draws use. main() first runs the registered benchmarks, then
// draws one more field frame for its statistics, and measures the level last, because that step
// destroys the field's game. Each timed draw ends in glFinish, so the times cover finished GL work
// and not just queued commands.
constexpr int kSide = 55;  // 3,025 boxes
constexpr int kWidth = 1280, kHeight = 720;

// iOffsetScale packs a box's centre in xyz and one scale for all three axes in w.
const char* kBareVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 iOffsetScale;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPos * iOffsetScale.w + iOffsetScale.xyz, 1.0); }
)";
const char* kBareFragment = R"(#version 330 core
out vec4 oColor;
void main() { oColor = vec4(0.6, 0.6, 0.55, 1.0); }
)";

// Stored preferences of the runs go to a folder made for them.
struct PrefsFolder {
    // Stays empty if no folder could be made, and the destructor then removes nothing.
    std::string dir;
    PrefsFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench_render.XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer, and
        // pattern holds the real path only after it succeeds.
        if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~PrefsFolder() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

// The folder is made on the first call and shared by both games. When that call comes from the
// BoxField constructor, the folder finishes construction before the static field does, so at exit
// it is removed after the field is destroyed.
std::string PrefsPath() {
    static PrefsFolder folder;
    return folder.dir + "/prefs.json";
}

struct BoxField {
    std::unique_ptr<DesktopGame> game;
    // Borrowed from game, so it must not be used once game is reset.
    fps::World* world = nullptr;
    fps::GlShader bare;
    unsigned vao = 0, cube = 0, instances = 0;
    // Turns true only when the window has opened and the bare shader has built. Callers check it
    // before drawing.
    bool ok = false;

    BoxField() {
        AppOptions options;
        options.quiet = true;
        options.prefsPath = PrefsPath();
        options.scene = "Demo";
        game = std::make_unique<DesktopGame>(options);
        DesktopWindow::Settings ws;
        ws.width = kWidth;
        ws.height = kHeight;
        ws.vsync = false;
        std::string error;
        if (!game->Start(error, ws)) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            return;
        }
        world = &game->World();
        world->ResetActiveScene("Boxes");
        fps::SceneObject& eye = world->CreateObject("Eye");
        eye.SetTag(fps::Camera::kMainCameraTag);
        eye.AddComponent<fps::Camera>();
        // The nearest row of boxes is at z = -54, so the eye stands 16 units in front of the
        // field.
        eye.GetTransform().SetPosition({0, 12, -70});
        eye.GetTransform().SetRotation(fps::Quaternion::Euler(15, 0, 0));
        std::vector<float> offsets;
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                // Heights run from 0.5 to 4.5 in a fixed pattern, so every run draws the same
                // field. For x = 1, z = 2: 33 % 5 = 3, so h is 3.5, and the centre at 1.75 puts
                // the base on y = 0.
                const float h = 0.5f + static_cast<float>((x * 7 + z * 13) % 5);
                fps::SceneObject& o = world->CreateObject("Box");
                o.GetTransform().SetPosition(
                    {(x - kSide / 2) * 2.0f, h * 0.5f, (z - kSide / 2) * 2.0f});
                o.AddComponent<fps::BoxCollider>()->SetSize({1.2f, h, 1.2f});
                // Added in the same loop as the scene's boxes, so both draws get the same count
                // and centres. With kSide / 2 = 27, x and z run from -54 to 54 in steps of 2.
                offsets.insert(offsets.end(),
                               {(x - kSide / 2) * 2.0f, h * 0.5f, (z - kSide / 2) * 2.0f, 1.2f});
            }
        world->Step();

        ok = bare.Build("bare", kBareVertex, kBareFragment);
        // The unit cube, two triangles per face; the bare draw does not cull.
        std::vector<float> verts;
        const float corners[6][2] = {{-.5f, -.5f}, {.5f, -.5f}, {.5f, .5f},
                                     {-.5f, -.5f}, {.5f, .5f},  {-.5f, .5f}};
        // Gives 3 axes * 2 sides * 6 corners = 36 vertices, the count Bare() draws. The modulo
        // puts a corner's two values on the other two axes: axis 1, side 0.5 and corner (-0.5,
        // 0.5) give p = (0.5, 0.5, -0.5).
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-0.5f, 0.5f})
                for (const auto& c : corners) {
                    float p[3];
                    p[axis] = side;
                    p[(axis + 1) % 3] = c[0];
                    p[(axis + 2) % 3] = c[1];
                    verts.insert(verts.end(), {p[0], p[1], p[2]});
                }
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &cube);
        glBindBuffer(GL_ARRAY_BUFFER, cube);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)),
                     verts.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // The attribute keeps the buffer bound at this call, so cube must still be bound here and
        // instances only afterwards. The stride of 12 bytes is three floats.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glGenBuffers(1, &instances);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(offsets.size() * sizeof(float)),
                     offsets.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
        // Moves attribute 1 on once per instance instead of once per vertex, so all 36 vertices of
        // a cube read the same offset.
        glVertexAttribDivisor(1, 1);
        // Unbinding keeps later GL calls from changing this vertex array by accident.
        glBindVertexArray(0);
    }

    void Ours() {
        game->Frame(1.0 / 60.0, false);
        // Waits until the GL work is done. Without it the timer could stop while drawing is still
        // queued.
        glFinish();
    }

    void Bare() {
        // The same tagged camera the scene was given, so the bare draw has the field's viewpoint.
        const fps::Camera* cam = fps::Camera::Main();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.5f, 0.7f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // Must come before glUniformMatrix4fv, which writes to the program in use.
        bare.Use();
        // The view matrix is on the right, so it is applied to a point first and the projection
        // second.
        const fps::Matrix4x4 vp = cam->ProjectionMatrix() * cam->WorldToCameraMatrix();
        glUniformMatrix4fv(bare.Uniform("uViewProj"), 1, GL_FALSE, vp.m);
        glBindVertexArray(vao);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 36, kSide * kSide);
        glBindVertexArray(0);
        glFinish();
    }
};

BoxField& Field() {
    // Built on first use. The benchmarks call this before their timed loops, so the setup is not
    // counted.
    static BoxField f;
    return f;
}

void BM_RendererBoxField(benchmark::State& state) {
    BoxField& f = Field();
    if (!f.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state)
        f.Ours();
}
BENCHMARK(BM_RendererBoxField)->Unit(benchmark::kMillisecond);

void BM_BareInstancedBoxes(benchmark::State& state) {
    BoxField& f = Field();
    if (!f.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state)
        f.Bare();
}
BENCHMARK(BM_BareInstancedBoxes)->Unit(benchmark::kMillisecond);

// The first level in the desktop loop, as a player would run it (no vsync).
void MeasureLevel1() {
    // Destroys the field's game before a second one starts. The field's ok flag does not change,
    // so nothing may call Ours() or Bare() after this.
    Field().game.reset();
    AppOptions options;
    options.quiet = true;
    options.prefsPath = PrefsPath();
    options.scene = "Level1";  // the window opens on the main menu otherwise
    DesktopGame game(options);
    DesktopWindow::Settings ws;
    ws.width = kWidth;
    ws.height = kHeight;
    // With vsync on, Present() could wait for the display and that wait would count as frame time.
    ws.vsync = false;
    std::string error;
    if (!game.Start(error, ws)) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return;
    }
    FrameTimes frames(600), render(600), prepare(600);
    using Clock = std::chrono::steady_clock;
    // 60 warm-up frames and 600 recorded ones, which matches the size given to the three
    // FrameTimes.
    for (int i = 0; i < 660; ++i) {
        const auto t0 = Clock::now();
        game.Frame(1.0 / 60.0, false);
        glFinish();
        game.Present();
        if (i < 60) continue;  // shaders compile and caches fill in the first frames
        // Read after Present(), so the frame time includes the swap, while the two values below
        // are the renderer's own CPU figures.
        frames.Add(std::chrono::duration<double>(Clock::now() - t0).count());
        render.Add(game.Renderer().LastFrame().cpuSeconds);
        prepare.Add(game.Renderer().LastFrame().prepareSeconds);
    }
    // The draw call and box counts come from the last frame alone, while the times are percentiles
    // over the recorded frames.
    const fps::RenderStats& s = game.Renderer().LastFrame();
    std::printf(
        "Level1 at %dx%d on %s: frame time median %.2f ms, 99th percentile %.2f ms over %zu "
        "frames; renderer CPU median %.2f ms, 99th %.2f ms (its own work %.3f ms) for %d draw "
        "calls, %d boxes\n",
        kWidth, kHeight, game.Window().GlRendererName().c_str(), frames.Percentile(50) * 1e3,
        frames.Percentile(99) * 1e3, frames.Count(), render.Percentile(50) * 1e3,
        render.Percentile(99) * 1e3, prepare.Percentile(50) * 1e3, s.drawCalls, s.instances);
}

}  // namespace

int main(int argc, char** argv) {
    fps::Log::SetQuiet(true);
    const auto times = bench::RunForRatios(argc, argv);
    BoxField& f = Field();
    if (f.ok) {
        // The renderer's own share: its CPU time in one more frame.
        f.Ours();
        // Refers to statistics held through the field's game, so they are printed before
        // MeasureLevel1() destroys it.
        const fps::RenderStats& s = f.game->Renderer().LastFrame();
        std::printf(
            "box field of %d boxes: renderer / bare instanced draw ratio %.2f; renderer CPU %.2f "
            "ms "
            "in Render(), of which %.3f ms its own (find, cull, sort, fill) and the rest in its %d "
            "GL draw calls; %d boxes in view, %d in the shadow map\n",
            kSide * kSide, bench::Ratio(times, "BM_RendererBoxField", "BM_BareInstancedBoxes"),
            s.cpuSeconds * 1e3, s.prepareSeconds * 1e3, s.drawCalls, s.instances,
            s.shadowInstances);
    }
    // Runs even when the field failed to start, and then reports its own start error.
    MeasureLevel1();
    benchmark::Shutdown();
    return 0;
}
