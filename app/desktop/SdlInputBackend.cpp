/*
 * Translates SDL events into the engine's input events and holds them until the input layer
 * collects them. Feed sorts an event by device, the mouse and controller helpers convert its
 * values, and the results are appended to a pending list that Poll hands over in order of arrival.
 * Keys, mouse buttons and controller buttons all pass through Press, which keeps a list of what is
 * held, so repeats are dropped and losing focus can release everything on it. Positions are scaled
 * from window units to Screen's size and flipped so that y grows upwards. One controller is used
 * at a time.
 */
#include "app/desktop/SdlInputBackend.h"

#include <SDL.h>

#include <algorithm>

#include "engine/platform/Screen.h"

using fps::InputEvent;
using fps::KeyCode;

namespace {
// The largest value of SDL's signed 16-bit axes, so a stick pushed fully right gives 1 and a raw
// 16384 about 0.5.
constexpr float kStickRange = 32767.0f;
}

SdlInputBackend::SdlInputBackend() {
    // Without controller support the backend still works for keyboard, mouse and touch.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    // Picks up a controller that was plugged in before the start. The loop ends at the first one
    // that opens; a device that fails to open is passed over.
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
        OpenController(i);
}

SdlInputBackend::~SdlInputBackend() {
    if (controller_) SDL_GameControllerClose(controller_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInputBackend::OpenController(int deviceIndex) {
    // A second controller is ignored while one is open. This also absorbs the "added" event SDL
    // sends for a controller that the constructor has already opened.
    if (controller_ || !SDL_IsGameController(deviceIndex)) return;
    controller_ = SDL_GameControllerOpen(deviceIndex);
    if (!controller_) return;
    // Device indices shift as devices come and go, so the instance id is kept: axis, button and
    // removal events name their controller by it.
    controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
    Queue(InputEvent::Kind::GamepadPresent, 1);
}

KeyCode SdlInputBackend::KeyFor(int sdlKey) {
    // Printable keys and the ASCII control keys share their codes with SDL.
    if (sdlKey > 0 && sdlKey < 128) {
        // Folds upper case into lower case, so 'A' (65) becomes 'a' (97) and a letter has a single
        // code.
        if (sdlKey >= 'A' && sdlKey <= 'Z') sdlKey += 'a' - 'A';
        return static_cast<KeyCode>(sdlKey);
    }
    switch (sdlKey) {
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        // Keypad Enter becomes the same key as Return, so the game cannot tell them apart.
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        default:
            break;
    }
    // Both sides number F1 to F12 consecutively, so an offset is enough: F5 is 4 past F1 in each.
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sdlKey - SDLK_F1));
    // Keys without a counterpart become None, which Press discards.
    return KeyCode::None;
}

void SdlInputBackend::Queue(InputEvent::Kind kind, int id, fps::Vector2 value) {
    pending_.push_back({kind, id, value});
}

// Called when the window loses focus, because releases that happen afterwards may go to another
// window and leave keys stuck down. If a release does arrive later, Press ignores it, as the key
// is no longer in the list.
void SdlInputBackend::ReleaseAll() {
    for (int key : held_)
        Queue(InputEvent::Kind::KeyUp, key);
    held_.clear();
}

// Queues an event only when the state really changes: a press of a held key and a release of one
// that is not held are both dropped. One down is therefore followed by one up before the next down
// of the same key.
void SdlInputBackend::Press(KeyCode key, bool down) {
    if (key == KeyCode::None) return;
    const int k = static_cast<int>(key);
    const auto at = std::find(held_.begin(), held_.end(), k);
    if (down) {
        if (at != held_.end()) return;  // auto-repeat
        held_.push_back(k);
        Queue(InputEvent::Kind::KeyDown, k);
    } else if (at != held_.end()) {
        held_.erase(at);
        Queue(InputEvent::Kind::KeyUp, k);
    }
}

// The window size must be in the units of SDL's mouse coordinates, not in pixels; FeedMouse
// derives its scale from it. Event types not listed are ignored.
void SdlInputBackend::Feed(const SDL_Event& e, int windowWidth, int windowHeight) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Press(KeyFor(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            FeedMouse(e, windowWidth, windowHeight);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = static_cast<int>(e.tfinger.fingerId);
            // SDL gives finger positions as fractions of the window from the top left, so the
            // window size is not needed. On a 1280x720 Screen, (0.25, 0.1) becomes (320, 648),
            // measured from the bottom.
            const fps::Vector2 p{e.tfinger.x * static_cast<float>(fps::Screen::Width()),
                                 (1.0f - e.tfinger.y) * static_cast<float>(fps::Screen::Height())};
            const auto kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::FingerDown
                              : e.type == SDL_FINGERUP ? InputEvent::Kind::FingerUp
                                                       : InputEvent::Kind::FingerMove;
            Queue(kind, id, p);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            FeedController(e);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
            break;
        default:
            break;
    }
}

void SdlInputBackend::FeedMouse(const SDL_Event& e, int windowWidth, int windowHeight) {
    // Window units to Screen units: a 1280-wide window with a 2560-wide Screen gives a factor of
    // 2. The max keeps a zero size from dividing by zero.
    const float sx =
        static_cast<float>(fps::Screen::Width()) / static_cast<float>(std::max(1, windowWidth));
    const float sy =
        static_cast<float>(fps::Screen::Height()) / static_cast<float>(std::max(1, windowHeight));
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // SDL also reports touches as mouse events under this id. They already arrive as
            // finger events, so letting them through would count a touch twice; the wheel and
            // button cases skip them likewise.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // The relative motion stays in SDL's units and only has its y negated.
            Queue(InputEvent::Kind::MouseMove, 0,
                  {static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
            // The absolute position is flipped, then scaled: in a 720-high window at factor 2, y =
            // 700 becomes (720 - 700) * 2 = 40.
            Queue(InputEvent::Kind::MouseTo, 0,
                  {static_cast<float>(e.motion.x) * sx,
                   static_cast<float>(windowHeight - e.motion.y) * sy});
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // Some systems report natural scrolling as a flipped wheel.
            const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Queue(InputEvent::Kind::MouseScroll, 0,
                  {e.wheel.preciseX * sign, e.wheel.preciseY * sign});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // SDL counts left, middle, right from 1; the input layer has left, right, middle from
            // 0.
            const int b = e.button.button;
            // Right (3) becomes 1 and middle (2) stays 2. The extra buttons just move down by one,
            // so 4 becomes 3 and 5 becomes 4.
            const int index = b == SDL_BUTTON_LEFT     ? 0
                              : b == SDL_BUTTON_RIGHT  ? 1
                              : b == SDL_BUTTON_MIDDLE ? 2
                                                       : b - 1;
            // Buttons past index 6 are dropped before they reach MouseButton.
            if (index > 6) break;
            // The position is queued ahead of the button, so the press or release takes effect
            // where the click happened even if no motion event came first.
            Queue(InputEvent::Kind::MouseTo, 0,
                  {static_cast<float>(e.button.x) * sx,
                   static_cast<float>(windowHeight - e.button.y) * sy});
            Press(fps::MouseButton(index), e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        default:
            break;
    }
}

void SdlInputBackend::FeedController(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.which != controllerId_) break;
            // Only the left stick is read. SDL's vertical axis grows downwards, so it is negated
            // to make up positive.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                Queue(InputEvent::Kind::GamepadAxis, 0, {e.caxis.value / kStickRange, 0});
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                Queue(InputEvent::Kind::GamepadAxis, 1, {-e.caxis.value / kStickRange, 0});
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Drops buttons of other controllers and numbers above 19 before they reach
            // JoystickButton.
            if (e.cbutton.which != controllerId_ || e.cbutton.button > 19) break;
            Press(fps::JoystickButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device SDL puts the device index in this field, which is what
            // OpenController expects; for a removed one the same field holds the instance id.
            OpenController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (controller_ && e.cdevice.which == controllerId_) {
                SDL_GameControllerClose(controller_);
                controller_ = nullptr;
                controllerId_ = -1;
                // Centres both axes, since no further motion event will come from this controller
                // to bring them back to zero. With the handle cleared, the next controller added
                // can be opened.
                Queue(InputEvent::Kind::GamepadAxis, 0, {0, 0});
                Queue(InputEvent::Kind::GamepadAxis, 1, {0, 0});
                Queue(InputEvent::Kind::GamepadPresent, 0);
            }
            break;
        default:
            break;
    }
}

// Appends to the caller's list without clearing it, then empties the pending one, so an event is
// delivered once.
void SdlInputBackend::Poll(std::vector<InputEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}
