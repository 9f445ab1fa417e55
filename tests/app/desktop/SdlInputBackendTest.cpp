/*
 * Feeds hand-built SDL events into an SdlInputBackend and compares the engine events that Poll
 * gives back, in order. A test that feeds events drains its new backend once first, so that only
 * what it fed is compared. The 800 by 600 given to Feed is the window size mouse positions are
 * scaled from, and fps::Screen holds the size they are scaled to. That screen size outlives a
 * test, so the tests that change it set 1920 by 1080 at their end.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "app/desktop/SdlInputBackend.h"
#include "engine/platform/Screen.h"

namespace {

using fps::InputEvent;
using fps::KeyCode;
using Kind = InputEvent::Kind;

// The event starts all zero, so fields not set here, such as modifiers and window id, read as 0. A
// true repeat marks the extra key-downs SDL sends while a key is held.
SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Polling also empties the backend's queue: a second call returns only events fed since the first.
std::vector<InputEvent> Drain(SdlInputBackend& b) {
    std::vector<InputEvent> out;
    b.Poll(out);
    return out;
}

TEST(SdlInputBackendTest, MapsSdlKeysToTheInputLayersKeys) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    };
    // Return and keypad Enter share one key, a digit's key is its character code, and keys the
    // input layer has no use for give None.
    const Case cases[] = {
        {SDLK_w, KeyCode::W},
        {SDLK_a, KeyCode::A},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_KP_ENTER, KeyCode::Return},
        {SDLK_1, static_cast<KeyCode>('1')},
        {SDLK_UP, KeyCode::UpArrow},
        {SDLK_RIGHT, KeyCode::RightArrow},
        {SDLK_LSHIFT, KeyCode::LeftShift},
        {SDLK_RCTRL, KeyCode::RightControl},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F12, KeyCode::F12},
        {SDLK_CAPSLOCK, KeyCode::None},
        {SDLK_PRINTSCREEN, KeyCode::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlInputBackend::KeyFor(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

TEST(SdlInputBackendTest, KeysGoDownOnceAndAreReleasedWhenFocusIsLost) {
    SdlInputBackend b;
    Drain(b);
    b.Feed(Key(SDL_KEYDOWN, SDLK_w), 800, 600);
    b.Feed(Key(SDL_KEYDOWN, SDLK_w, true), 800, 600);
    b.Feed(Key(SDL_KEYDOWN, SDLK_LSHIFT), 800, 600);
    // Caps Lock maps to None, so it adds nothing; the repeated W above is dropped as well.
    b.Feed(Key(SDL_KEYDOWN, SDLK_CAPSLOCK), 800, 600);
    std::vector<InputEvent> expected = {{Kind::KeyDown, 'w', {}},
                                        {Kind::KeyDown, static_cast<int>(KeyCode::LeftShift), {}}};
    EXPECT_EQ(Drain(b), expected);

    b.Feed(Key(SDL_KEYUP, SDLK_LSHIFT), 800, 600);
    // A release of a key never seen going down is not passed on.
    b.Feed(Key(SDL_KEYUP, SDLK_a), 800, 600);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    b.Feed(focus, 800, 600);
    // Shift goes up by its own event. W is still held when focus goes, so the backend makes up its
    // release.
    expected = {{Kind::KeyUp, static_cast<int>(KeyCode::LeftShift), {}}, {Kind::KeyUp, 'w', {}}};
    EXPECT_EQ(Drain(b), expected);
    // Nothing is held any more, so a second loss of focus releases nothing.
    b.Feed(focus, 800, 600);
    EXPECT_TRUE(Drain(b).empty());
}

TEST(SdlInputBackendTest, MouseMotionAndButtonsInScreenPixelsWithYUp) {
    fps::Screen::SetSize(1600, 1200);
    SdlInputBackend b;
    Drain(b);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 200;
    m.motion.y = 150;
    m.motion.xrel = 7;
    m.motion.yrel = -3;
    b.Feed(m, 800, 600);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 0;
    click.button.y = 600;
    b.Feed(click, 800, 600);
    click.type = SDL_MOUSEBUTTONUP;
    b.Feed(click, 800, 600);
    // SDL numbers the right button 3, the engine 1.
    const int right = static_cast<int>(fps::MouseButton(1));
    // The screen is twice the window, so x 200 becomes 400 and y 150 becomes (600 - 150) * 2 =
    // 900. Relative motion is not scaled, only its y is negated. A click first moves the pointer,
    // then presses.
    const std::vector<InputEvent> expected = {
        {Kind::MouseMove, 0, {7, 3}}, {Kind::MouseTo, 0, {400, 900}}, {Kind::MouseTo, 0, {0, 0}},
        {Kind::KeyDown, right, {}},   {Kind::MouseTo, 0, {0, 0}},     {Kind::KeyUp, right, {}},
    };
    EXPECT_EQ(Drain(b), expected);
    fps::Screen::SetSize(1920, 1080);
}

TEST(SdlInputBackendTest, WheelTurnsBecomeScrollEventsTheRightWayRound) {
    SdlInputBackend b;
    Drain(b);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = 2;
    w.wheel.preciseY = 2;
    w.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    b.Feed(w, 800, 600);
    w.wheel.x = 1;
    w.wheel.preciseX = 1;
    w.wheel.y = -1;
    w.wheel.preciseY = -1.5f;
    w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    b.Feed(w, 800, 600);
    // A touch pad's copy of a finger's scroll is left to the finger events.
    w.wheel.which = SDL_TOUCH_MOUSEID;
    b.Feed(w, 800, 600);
    // The second event is flipped, so both signs turn, and 1.5 rather than 1 shows that the
    // precise values are used.
    const std::vector<InputEvent> expected = {{Kind::MouseScroll, 0, {0, 2}},
                                              {Kind::MouseScroll, 0, {-1, 1.5f}}};
    EXPECT_EQ(Drain(b), expected);
}

TEST(SdlInputBackendTest, TouchesAndMouseEventsMadeFromThem) {
    fps::Screen::SetSize(1000, 500);
    SdlInputBackend b;
    Drain(b);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 3;
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.2f;
    b.Feed(f, 800, 600);
    f.type = SDL_FINGERUP;
    b.Feed(f, 800, 600);
    // SDL's copies of touches as mouse events are dropped: the finger already counts.
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    b.Feed(m, 800, 600);
    // Finger positions are fractions of the window with y down: 0.25 * 1000 = 250 and (1 - 0.2) *
    // 500 = 400.
    const std::vector<InputEvent> expected = {{Kind::FingerDown, 3, {250, 400}},
                                              {Kind::FingerUp, 3, {250, 400}}};
    EXPECT_EQ(Drain(b), expected);
    fps::Screen::SetSize(1920, 1080);
}

}  // namespace
