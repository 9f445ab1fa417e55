// The input system: one-frame press states, the virtual axes, touches and recordings.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"
#include "engine/input/ScriptedInput.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::Input;
using fps::KeyCode;
using fps::TouchPhase;
using fps::Vector2;

// Each test gets its own TestWorld. Calls on script only queue events; the next world.Step()
// applies them, and input then shows the result for that frame. The members are initialised from
// one another in the order declared, so tw must stay first, then world, input and script.
class InputTest : public ::testing::Test {
protected:
    fps::test::TestWorld tw;
    fps::World& world = tw.world();
    Input& input = world.System<Input>();
    fps::ScriptedInput& script = input.Scripted();
};

TEST_F(InputTest, PressAndReleaseLastExactlyOneFrame) {
    script.PressKey(KeyCode::W);
    EXPECT_FALSE(input.GetKey(KeyCode::W)) << "takes effect only at the next input step";
    world.Step();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
    EXPECT_TRUE(input.GetKey(KeyCode::W));
    world.Step();
    EXPECT_FALSE(input.GetKeyDown(KeyCode::W));
    EXPECT_TRUE(input.GetKey(KeyCode::W));
    script.ReleaseKey(KeyCode::W);
    world.Step();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
    EXPECT_FALSE(input.GetKey(KeyCode::W));
    world.Step();
    EXPECT_FALSE(input.GetKeyUp(KeyCode::W));

    // A tap inside one step is seen as both, and nothing is left held.
    script.PressKey(KeyCode::Space);
    script.ReleaseKey(KeyCode::Space);
    world.Step();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(input.GetKey(KeyCode::Space));

    // A repeated press while held is not a second press.
    script.PressKey(KeyCode::Mouse0);
    world.Step();
    // The button is still down from the step before, so this event must leave the held state alone
    // and not raise the one-frame press again. Mouse0 pressed as a key code is the same button
    // that GetMouseButton reads as 0.
    script.PressKey(KeyCode::Mouse0);
    world.Step();
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));
}

TEST(KeyNameTest, NamesReadAsTheirKeys) {
    struct Case {
        const char* name;
        KeyCode key;
    } cases[] = {
        {"w", KeyCode::W},
        {"W", KeyCode::W},  // case does not matter
        {"left shift", KeyCode::LeftShift},
        {"escape", KeyCode::Escape},
        {"space", KeyCode::Space},
        {"1", static_cast<KeyCode>('1')},
        {"mouse 1", fps::MouseButton(1)},
        {"joystick button 7", fps::JoystickButton(7)},
        {"f5", static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + 4)},
        {"left ctrl", KeyCode::LeftControl},
        {"no such key", KeyCode::None},
        {"", KeyCode::None},
    };
    // The table is checked both ways. A name may have several spellings, such as "w" and "W", so
    // the way back only asks that the name KeyCodeName gives reads as the same key, not that the
    // text is the same. None is left out because it stands for every name that is not a key.
    for (const Case& c : cases) {
        EXPECT_EQ(fps::KeyCodeFromName(c.name), c.key) << c.name;
        if (c.key != KeyCode::None) {
            EXPECT_EQ(fps::KeyCodeFromName(fps::KeyCodeName(c.key)), c.key) << c.name;
        }
    }
    EXPECT_EQ(fps::KeyCodeName(KeyCode::None), "None");
    // A value that belongs to no key gets the same name as None rather than an empty or made-up
    // one.
    EXPECT_EQ(fps::KeyCodeName(static_cast<KeyCode>(9999)), "None");
}

TEST_F(InputTest, KeysByNameAndUnknownNames) {
    script.PressKey(KeyCode::LeftShift);
    world.Step();
    EXPECT_TRUE(input.GetKey("left shift"));
    EXPECT_TRUE(input.GetKeyDown("Left Shift"));
    EXPECT_FALSE(input.GetKey("shift left"));
    // Asked a second time on purpose: with two failed lookups, a log count of 1 shows that the
    // message is not repeated on each call.
    EXPECT_FALSE(input.GetKey("shift left"));
    EXPECT_EQ(tw.log().Count("Input key 'shift left' is not set up"), 1) << "logged once per name";
    // An unknown axis reads as 0, the same as one at rest, so the log line is the only sign of a
    // misspelt name.
    EXPECT_EQ(input.GetAxis("Throttle"), 0);
    EXPECT_EQ(tw.log().Count("Input axis 'Throttle' is not set up"), 1);
}

TEST_F(InputTest, VirtualAxesRiseFallAndSnap) {
    const float dt = world.FrameTime();
    script.PressKey(KeyCode::W);
    world.Step();
    // The smoothed axis climbs by sensitivity times frame time per step, while the raw axis is at
    // its full 1 in the first step.
    EXPECT_NEAR(input.GetAxis("Vertical"), Input::kAxisSensitivity * dt, 1e-5f);
    EXPECT_EQ(input.GetAxisRaw("Vertical"), 1);
    // Thirty more steps are enough to reach the end of the ramp. The comparison after it is exact,
    // so the value has to be clamped to 1 and not merely come close.
    world.StepFrames(30);
    EXPECT_EQ(input.GetAxis("Vertical"), 1) << "capped at 1";
    script.ReleaseKey(KeyCode::W);
    world.Step();
    EXPECT_NEAR(input.GetAxis("Vertical"), 1 - Input::kAxisGravity * dt, 1e-5f);
    world.StepFrames(30);
    EXPECT_EQ(input.GetAxis("Vertical"), 0);

    // Pushing the other way from a deflection starts again from zero.
    script.PressKey(KeyCode::D);
    world.StepFrames(30);
    // The release and the opposite press land in the same step, with the axis deflected towards D.
    // Without the snap the next value would be the old deflection less one step; with it, the
    // value is one step below zero. D and the left arrow drive the same axis, so this also covers
    // mixing letters and arrows.
    script.ReleaseKey(KeyCode::D);
    script.PressKey(KeyCode::LeftArrow);
    world.Step();
    EXPECT_NEAR(input.GetAxis("Horizontal"), -Input::kAxisSensitivity * dt, 1e-5f);

    // Both directions cancel.
    script.PressKey(KeyCode::RightArrow);
    world.Step();
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0);
}

TEST_F(InputTest, GamepadStickOverridesKeysWhilePresent) {
    // The stick value is set once, before there is a gamepad, and is not set again. It must be
    // kept without effect until the gamepad is present, and then show at once as 0.6, without the
    // ramp that keys go through.
    script.SetGamepadAxis(0, 0.6f);
    world.Step();
    EXPECT_EQ(input.GetAxis("Horizontal"), 0) << "no gamepad yet";
    script.SetGamepadPresent(true);
    world.Step();
    EXPECT_TRUE(input.GamepadPresent());
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.6f);
    script.SetGamepadPresent(false);
    world.Step();
    EXPECT_FALSE(input.GamepadPresent());
    // No key is held in this test, so once the gamepad is gone nothing is left to deflect the
    // axis.
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0);
}

TEST_F(InputTest, MouseAxesFollowOneFramesMotion) {
    // Moves within one step add up: 10 + 5 = 15 across and -4 + 0 = -4 down. The axes report a
    // tenth of that, 1.5 and -0.4, while MouseDelta gives the unscaled sum.
    script.MoveMouse({10, -4});
    script.MoveMouse({5, 0});
    world.Step();
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 1.5f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -0.4f);
    EXPECT_EQ(input.MouseDelta(), (Vector2{15, -4}));
    world.Step();
    EXPECT_EQ(input.GetAxis("Mouse X"), 0);
    // The delta is cleared after its frame, but the position keeps the sum of the moves.
    EXPECT_EQ(input.MousePosition(), (Vector2{15, -4}));
}

TEST_F(InputTest, ScrollWheelAxisFollowsOneFramesNotches) {
    // Notches add up like mouse motion: 1 + 2 = 3 vertically, and the axis gives a tenth of it,
    // 0.3. The sideways 0.5 shows only in MouseScrollDelta. The axis is not smoothed, so the raw
    // value is the same.
    script.ScrollWheel({0, 1});
    script.ScrollWheel({0.5f, 2});
    world.Step();
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.3f);
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse ScrollWheel"), 0.3f);
    EXPECT_EQ(input.MouseScrollDelta(), (Vector2{0.5f, 3}));
    // The wheel moves neither the pointer nor the look.
    EXPECT_EQ(input.MouseDelta(), (Vector2{}));
    script.ScrollWheel({0, -1});
    world.Step();
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), -0.1f);
    world.Step();
    EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0);
    EXPECT_EQ(input.MouseScrollDelta(), (Vector2{}));
    // An axis that is not set up also reads 0, so the zero above proves little alone; the absent
    // log line shows that the name is known.
    EXPECT_EQ(tw.log().Count("Input axis 'Mouse ScrollWheel' is not set up"), 0);
}

TEST_F(InputTest, TouchesKeepTheirOrderAndPhases) {
    script.FingerDown(7, {100, 100});
    world.Step();
    // The count is asserted, not just expected, because the lines after it index into the list.
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);

    // Finger 3 goes down after finger 7, so a list sorted by id would put it first and fail below.
    // The drag takes finger 7 from (100, 100) to (110, 95), a delta of (10, -5).
    script.FingerDown(3, {500, 200});
    script.DragFinger(7, {110, 95});
    world.Step();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.Touches()[0].fingerId, 7) << "the engine's order: first down first";
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input.Touches()[0].deltaPosition, (Vector2{10, -5}));
    EXPECT_EQ(input.Touches()[1].phase, TouchPhase::Began);

    // A still finger: stationary with a zero delta.
    world.Step();
    EXPECT_EQ(input.FindTouch(7)->phase, TouchPhase::Stationary);
    EXPECT_EQ(input.FindTouch(7)->deltaPosition, (Vector2{}));

    // One finger is lifted and the other cancelled in the same step, to show that the two endings
    // keep separate phases and that both touches leave one step later.
    script.LiftFinger(7);
    script.CancelFinger(3);
    world.Step();
    ASSERT_EQ(input.TouchCount(), 2) << "lifted fingers stay for their last frame";
    EXPECT_EQ(input.FindTouch(7)->phase, TouchPhase::Ended);
    EXPECT_EQ(input.FindTouch(3)->phase, TouchPhase::Canceled);
    world.Step();
    EXPECT_EQ(input.TouchCount(), 0);

    // A tap within one step shows Began for a frame, then Ended.
    script.FingerDown(5, {1, 1});
    script.LiftFinger(5);
    world.Step();
    // Press and lift arrive together, but a touch has one phase per frame. The end is held back a
    // step, so code that starts something on Began and finishes it on Ended sees both.
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    world.Step();
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
    world.Step();
    EXPECT_EQ(input.TouchCount(), 0);

    // Events for fingers that are not down are ignored.
    script.DragFinger(9, {1, 1});
    script.LiftFinger(9);
    world.Step();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, MouseActsAsFingerZeroInTouchMode) {
    // In this mode the held left button becomes a touch with the id kMouseFinger. Pressing starts
    // it at the pointer's position, mouse motion drags it and releasing ends it, with the same
    // phases as a real finger.
    input.SetMouseAsTouch(true);
    script.SetMousePosition({50, 60});
    script.PressKey(KeyCode::Mouse0);
    world.Step();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].fingerId, Input::kMouseFinger);
    EXPECT_EQ(input.Touches()[0].position, (Vector2{50, 60}));
    script.MoveMouse({4, 2});
    world.Step();
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input.Touches()[0].deltaPosition, (Vector2{4, 2}));
    script.ReleaseKey(KeyCode::Mouse0);
    world.Step();
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
    // Without the button the mouse is no finger.
    script.MoveMouse({4, 2});
    // The ended touch drops out during these steps, and the queued motion must not start a new
    // one.
    world.StepFrames(2);
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, SteadyFramesAllocateNothing) {
    script.PressKey(KeyCode::W);
    script.FingerDown(1, {10, 10});
    script.FingerDown(2, {20, 10});
    // A few steps with the key and both fingers down come first, so that buffers which grow on
    // first use have done so before counting begins.
    world.StepFrames(3);
    long before = 0;
    {
        // Counting covers only this block. The result is copied out before the block ends, so the
        // check below and whatever the test framework allocates for it stay outside.
        fps::test::AllocationCounter count;
        for (int i = 0; i < 20; ++i) {
            script.DragFinger(1, {10.0f + i, 10});
            script.MoveMouse({1, 1});
            world.Step();
            (void)input.GetAxis("Vertical");
            (void)input.GetAxis("Mouse X");
        }
        before = count.Count();
    }
    EXPECT_EQ(before, 0);
}

// A temporary folder and a file path inside it, removed together in the destructor, so a failed
// ASSERT that returns early leaves nothing behind. dir has to be declared before path, whose
// initialiser uses it.
struct RecordingFile {
    std::string dir = fps::test::MakeTempDir();
    std::string path = dir + "/run.input";
    ~RecordingFile() { fps::test::RemoveTree(dir); }
};

TEST_F(InputTest, ARecordingReplaysTheSameStates) {
    fps::InputRecording rec;
    rec.seed = 42;
    rec.frameTime = world.FrameTime();
    rec.scene = "Level1";
    rec.touchControls = true;
    rec.contentFingerprint = 77;
    // The recorder fills rec while it observes: the 20 steps below turn up as rec.frames.
    fps::InputRecorder recorder(rec);
    input.SetObserver(&recorder);
    std::vector<float> recordedAxis;
    script.PressKey(KeyCode::W);
    script.FingerDown(2, {30, 40});
    for (int i = 0; i < 20; ++i) {
        if (i == 5) script.DragFinger(2, {35, 40});
        if (i == 9) script.ReleaseKey(KeyCode::W);
        if (i == 12) script.MoveMouse({-3, 8});
        world.Step();
        // One number per frame takes in three sources: the smoothed key axis, which depends on
        // earlier frames, the mouse motion of this frame and the number of touches. A difference
        // in any of them would normally change the sum.
        recordedAxis.push_back(input.GetAxis("Vertical") + input.GetAxis("Mouse Y") +
                               static_cast<float>(input.TouchCount()));
    }
    // The world belongs to the fixture and outlives the recorder, a local of this test, so it must
    // not keep the pointer.
    input.SetObserver(nullptr);
    ASSERT_EQ(rec.frames.size(), 20u);

    RecordingFile file;
    std::string error;
    ASSERT_TRUE(rec.Save(file.path, error)) << error;
    fps::InputRecording loaded;
    ASSERT_TRUE(fps::InputRecording::Load(file.path, loaded, error)) << error;
    EXPECT_EQ(loaded.seed, 42u);
    EXPECT_EQ(loaded.frameTime, rec.frameTime);
    EXPECT_EQ(loaded.scene, "Level1");
    EXPECT_TRUE(loaded.touchControls);
    EXPECT_EQ(loaded.contentFingerprint, 77u);
    EXPECT_EQ(loaded.frames, rec.frames);

    // The replay runs in a new world, so no axis value or touch is carried over from the recorded
    // run and the frames alone must rebuild the states.
    fps::test::TestWorld other;
    Input& replayInput = other.world().System<Input>();
    replayInput.Scripted().Play(loaded.frames);
    for (int i = 0; i < 20; ++i) {
        other.world().Step();
        // The floats are compared exactly, with no tolerance: a replay has to go through the same
        // arithmetic in the same order, or small differences would grow over a long run.
        EXPECT_EQ(replayInput.GetAxis("Vertical") + replayInput.GetAxis("Mouse Y") +
                      static_cast<float>(replayInput.TouchCount()),
                  recordedAxis[i])
            << "frame " << i;
    }
    // Playback counts as over once the last frame has been used, without one more step.
    EXPECT_FALSE(replayInput.Scripted().Playing());
}

TEST(InputRecordingTest, DamagedOrForeignFilesAreRefused) {
    fps::InputRecording rec;
    rec.seed = 7;
    // Two frames: the first holds a single key press, the second is empty, since frames without
    // events must be stored as well.
    rec.frames = {{{fps::InputEvent::Kind::KeyDown, 'w', {}}}, {}};
    const std::string good = rec.Encode();
    fps::InputRecording out;
    std::string error;
    ASSERT_TRUE(fps::InputRecording::Decode(good, out, error)) << error;

    std::string flipped = good;
    // Changes one bit and leaves the length as it was, so the size cannot give the damage away.
    flipped[30] ^= 0x40;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"foreign", "{\"type\": \"kx_GameData\"}"},
        {"truncated", good.substr(0, good.size() - 5)},
        {"one byte changed", flipped},
        {"trailing data", good + "x"},
    };
    for (const Case& c : cases) {
        error.clear();
        // A marker unlike the 7 in the good bytes. If decoding filled in out before it had
        // finished checking, the 99 would be gone.
        out.seed = 99;
        EXPECT_FALSE(fps::InputRecording::Decode(c.bytes, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(out.seed, 99u) << c.what << ": nothing is read from a refused file";
    }
    EXPECT_FALSE(fps::InputRecording::Load("/nonexistent/dir/run.input", out, error));
}

// The bytes of a recording file, written field by field, so a test can say
// what a hostile file declares; Sealed() appends the checksum.
class RecordingBytes {
public:
    // Appends the raw bytes of v in the machine's own byte order. The width follows the argument's
    // type, which is why callers spell out std::uint32_t{1} or std::uint8_t{0}: a wrong type would
    // shift every later field. Appending field by field also keeps struct padding out of the
    // bytes.
    template <class T>
    RecordingBytes& Put(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        bytes_.append(b, sizeof(T));
        return *this;
    }
    // A 4-byte length and then the characters without a terminator, so "Level1" takes 4 + 6 = 10
    // bytes.
    RecordingBytes& Text(const std::string& s) {
        Put(static_cast<std::uint32_t>(s.size()));
        bytes_ += s;
        return *this;
    }
    // Magic, version, seed, frame time, scene, touch flag, content fingerprint.
    static RecordingBytes Header(float frameTime, std::uint32_t version = 2) {
        RecordingBytes b;
        b.bytes_ = "FPSINPUT";
        b.Put(version).Put(std::uint64_t{7}).Put(frameTime).Text("Level1");
        if (version >= 2) b.Put(std::uint8_t{0}).Put(std::uint64_t{0x1234});
        return b;
    }
    // Returns a copy with the checksum added and leaves the builder as it was. The start value and
    // multiplier must agree with those Decode uses, or the cases below would be refused for their
    // checksum and never reach the check they are meant for.
    std::string Sealed() const {
        std::uint64_t h = 1469598103934665603ull;
        for (char c : bytes_) {
            // The cast keeps a byte of 0x80 or more from being sign-extended, which would flip the
            // upper bits of h too. The multiplication wraps modulo 2^64, which is well defined for
            // unsigned types.
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        std::string out = bytes_;
        out.append(reinterpret_cast<const char*>(&h), sizeof h);
        return out;
    }

private:
    std::string bytes_;
};

// The highest resident memory the process has had so far, which Linux gives in kilobytes. It never
// falls, so the difference between two calls is 0 unless the code between them went past every
// earlier peak.
long PeakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST(InputRecordingTest, KeepsWhatTheRunWasPlayedOn) {
    fps::InputRecording rec;
    rec.seed = 3;
    rec.frameTime = 1.0f / 30;
    rec.scene = "Level2";
    rec.touchControls = true;
    rec.contentFingerprint = 0xfeedfacecafebeefull;
    rec.frames = {{}, {{fps::InputEvent::Kind::FingerDown, 1, {10, 20}}}};
    fps::InputRecording out;
    std::string error;
    ASSERT_TRUE(fps::InputRecording::Decode(rec.Encode(), out, error)) << error;
    EXPECT_EQ(out.scene, "Level2");
    EXPECT_TRUE(out.touchControls);
    EXPECT_EQ(out.contentFingerprint, 0xfeedfacecafebeefull);
    EXPECT_EQ(out.frames, rec.frames);

    struct Case {
        const char* what;
        std::string scene;
        bool touch;
        std::uint64_t content;
        std::vector<std::string> named;  // in the one line, in this order
        bool namesContent;
    } cases[] = {
        {"the same run", "Level2", true, 0xfeedfacecafebeefull, {}, false},
        {"another scene", "Level3", true, 0xfeedfacecafebeefull, {"'Level2'", "'Level3'"}, false},
        {"mouse", "Level2", false, 0xfeedfacecafebeefull, {"touch controls", "mouse"}, false},
        {"other content", "Level2", true, 1, {"content", "feedfacecafebeef"}, true},
        {"everything", "Level1", false, 2, {"scene", "mouse"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = rec.Mismatch(c.scene, c.touch, c.content);
        // An empty line means that the run matches the recording; otherwise a single line names
        // the differences.
        EXPECT_EQ(line.empty(), c.named.empty()) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        // In the "everything" case the content differs as well, yet it must not be named: with
        // another scene or other controls, those are reported alone.
        EXPECT_EQ(line.find("content") != std::string::npos, c.namesContent) << line;
        std::size_t at = 0;
        for (const std::string& word : c.named) {
            // Each search starts where the last word was found, so the words must appear in the
            // order listed. A miss ends the test, as npos is no use as the next start.
            at = line.find(word, at);
            ASSERT_NE(at, std::string::npos) << word << " in: " << line;
        }
    }
}

TEST(InputRecordingTest, OnlyFrameTimesAGameRunsAtAreRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The accepted values run from 1/1000 to 1/10 of a second, both included; 5e-4 and 0.2 lie
    // just outside. NaN needs its own case because every ordered comparison with it is false, so a
    // test for "too small or too large" would let it pass.
    struct Case {
        float frameTime;
        bool read;
    } cases[] = {
        {1.0f / 60, true}, {1.0f / 1000, true}, {1.0f / 10, true}, {1e-30f, false},
        {0, false},        {-1.0f / 60, false}, {0.2f, false},     {1, false},
        {nan, false},      {inf, false},        {5e-4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame time " << c.frameTime);
        // Apart from the frame time this is a complete recording of zero frames with a valid
        // checksum, so a refusal can only come from the frame time.
        const std::string bytes =
            RecordingBytes::Header(c.frameTime).Put(std::uint32_t{0}).Sealed();
        fps::InputRecording out;
        std::string error;
        EXPECT_EQ(fps::InputRecording::Decode(bytes, out, error), c.read) << error;
        if (!c.read) {
            EXPECT_NE(error.find("frame time"), std::string::npos) << error;
        }
    }
}

// Counts beyond what the file's bytes can hold are refused before anything
// is made for them; values no device reports are refused too.
TEST(InputRecordingTest, DeclaredCountsAreCheckedAgainstTheFileFirst) {
    using Kind = fps::InputEvent::Kind;
    // Adds a frame's event count of 1 and that one event: kind, a 4-byte code and two floats, 13
    // bytes in all. The builder is taken and returned by value, so the shared header stays
    // unchanged and no reference to the parameter gets out.
    auto event = [](RecordingBytes b, std::uint8_t kind, float x) {
        return b.Put(std::uint32_t{1}).Put(kind).Put(std::int32_t{0}).Put(x).Put(0.0f);
    };
    // Copied for each case, since Put changes the builder it is called on. Every case is sealed
    // with a valid checksum, so the declared count or value itself has to be caught.
    const RecordingBytes header = RecordingBytes::Header(1.0f / 60);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"50 million frames", RecordingBytes(header).Put(std::uint32_t{50'000'000}).Sealed(),
         "frames"},
        {"4 billion frames", RecordingBytes(header).Put(std::uint32_t{0xffffffffu}).Sealed(),
         "frames"},
        {"a frame of 4096 events",
         RecordingBytes(header).Put(std::uint32_t{1}).Put(std::uint32_t{4096}).Sealed(), "events"},
        {"a frame of 4 billion events",
         RecordingBytes(header).Put(std::uint32_t{1}).Put(std::uint32_t{0xffffffffu}).Sealed(),
         "events"},
        {"an unknown event kind",
         event(RecordingBytes(header).Put(std::uint32_t{1}), 200, 0).Sealed(), "kind"},
        {"a value that is not a number",
         event(RecordingBytes(header).Put(std::uint32_t{1}),
               static_cast<std::uint8_t>(Kind::MouseMove), std::numeric_limits<float>::quiet_NaN())
             .Sealed(),
         "finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long before = PeakKilobytes();
        fps::InputRecording out;
        std::string error;
        EXPECT_FALSE(fps::InputRecording::Decode(c.bytes, out, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The limit is 32 MiB. Each frame takes at least its 4-byte event count, so 50 million
        // frames would need 200 MB of file; reserving room for them on the strength of the
        // declared count would go far past the limit.
        EXPECT_LT(PeakKilobytes() - before, 32 * 1024) << "memory was taken before the check";
    }
}

TEST(InputRecordingTest, AnOlderVersionIsRefusedByName) {
    // Well formed for its version and correctly sealed, so the refusal has to come from the
    // version number, and the message has to tell the user what to do.
    const std::string v1 = RecordingBytes::Header(1.0f / 60, 1).Put(std::uint32_t{0}).Sealed();
    fps::InputRecording out;
    std::string error;
    EXPECT_FALSE(fps::InputRecording::Decode(v1, out, error));
    EXPECT_NE(error.find("version 1"), std::string::npos) << error;
    EXPECT_NE(error.find("record the run again"), std::string::npos) << error;
}

// What a path holds decides before any read: a folder, a FIFO or a file
// past the size limit are refused at once, with the file named.
TEST(InputRecordingTest, PathsThatAreNotASmallRegularFileAreRefused) {
    RecordingFile file;
    const std::string folder = file.dir + "/folder.input";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = file.dir + "/fifo.input";
    // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
    // does here, so a Load that opened the path before looking at its type would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = file.dir + "/huge.input";
    {
        // The temporary stream is closed at the end of this statement, so its bytes are in the
        // file before truncate extends it. Extending writes no data, which makes a file one byte
        // over the limit cheap to create.
        std::ofstream(huge, std::ios::binary) << "FPSINPUT";
        ASSERT_EQ(::truncate(huge.c_str(), fps::InputRecording::kMaxFileBytes + 1), 0);
    }
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {folder, "folder"},
        {fifo, "FIFO"},
        {huge, "larger than"},
        {file.dir + "/missing.input", "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fps::InputRecording out;
        out.seed = 99;
        std::string error;
        EXPECT_FALSE(fps::InputRecording::Load(c.path, out, error));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(out.seed, 99u);
    }
}

TEST(InputRecordingTest, ARecordingLargerThanAReplayReadsIsNotWritten) {
    fps::InputRecording rec;
    // An empty frame still takes 4 bytes for its event count, so kMaxFileBytes / 4 + 1 of them
    // exceed the limit even without the header.
    rec.frames.assign(fps::InputRecording::kMaxFileBytes / 4 + 1, {});
    RecordingFile file;
    std::string error;
    EXPECT_FALSE(rec.Save(file.path, error));
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
    // access fails when the path does not exist: a refused save must not leave an empty or partial
    // file.
    EXPECT_NE(::access(file.path.c_str(), F_OK), 0);
}

}  // namespace
