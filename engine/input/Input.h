#pragma once

#include <bitset>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"

namespace fps {

class InputBackend;
class ScriptedInput;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One finger on the screen as seen by this frame.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    // Screen pixels, y up from the bottom-left corner.
    Vector2 position{};
    // Pixels moved since the previous frame; zero unless the phase is Moved.
    Vector2 deltaPosition{};
    // A finger that went down and up within one step still shows Began for a
    // frame; its end (Ended or Canceled) is reported the frame after.
    bool endPending = false;
    TouchPhase pendingPhase = TouchPhase::Ended;
};

// Sees every frame's input events after the input step (a recording).
class InputObserver {
public:
    virtual ~InputObserver() = default;
    virtual void OnInputFrame(const std::vector<InputEvent>& events) = 0;
};

// The state of the player's devices for the current frame: keys, mouse
// buttons, the virtual axes, touches and the gamepad. Updated once per frame
// at the input step from the backend; "down" and "up" states last exactly the
// frame of the input step that saw them.
class Input : public WorldSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Input;

    explicit Input(World& world);
    ~Input() override;

    // The input of the current world (made on first use); null without a world.
    static Input* Current();

    void UpdateInput() override;

    // Takes over the backend; null leaves the devices idle.
    void SetBackend(std::unique_ptr<InputBackend> backend);
    InputBackend* Backend() const { return backend_.get(); }
    // The scripted backend, installed in place of any other on first use.
    ScriptedInput& Scripted();
    // Null stops observing. The observer must outlive its registration.
    void SetObserver(InputObserver* observer) { observer_ = observer; }

    bool GetKey(KeyCode key) const { return IsValidKey(key) && held_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return IsValidKey(key) && down_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return IsValidKey(key) && up_[Index(key)]; }
    // The lowest code among the keys and buttons that went down this frame;
    // None when none did (a rebinding screen waits on it).
    KeyCode FirstKeyDown() const;
    // By key name; an unknown name is logged (once per name) and reads false.
    bool GetKey(std::string_view name);
    bool GetKeyDown(std::string_view name);
    bool GetKeyUp(std::string_view name);
    bool GetMouseButton(int button) const { return GetKey(MouseKey(button)); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(MouseKey(button)); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(MouseKey(button)); }

    // "Horizontal", "Vertical" (keys a/d, w/s and the arrows, smoothed as a
    // virtual axis; a gamepad stick overrides them), "Mouse X", "Mouse Y"
    // (mouse motion of this frame, 0.1 per pixel), "Mouse ScrollWheel" (wheel
    // notches away from the user this frame, 0.1 each). Unknown names are
    // logged once and read 0.
    float GetAxis(std::string_view name);
    // The same without smoothing: -1, 0 or 1 from keys.
    float GetAxisRaw(std::string_view name);

    Vector2 MousePosition() const { return mousePosition_; }
    Vector2 MouseDelta() const { return mouseDelta_; }
    // Wheel notches of this frame: y away from the user, x to the right.
    Vector2 MouseScrollDelta() const { return mouseScrollDelta_; }
    // Touches in the order their fingers went down. A lifted finger stays for
    // the frame in which it lifted, with the phase Ended.
    const std::vector<Touch>& Touches() const { return touches_; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    // The touch of `fingerId`, or null.
    const Touch* FindTouch(int fingerId) const;
    bool GamepadPresent() const { return gamepadPresent_; }

    // The left mouse button acts as finger 0 (touch controls on a desktop).
    void SetMouseAsTouch(bool on) { mouseAsTouch_ = on; }
    bool MouseAsTouch() const { return mouseAsTouch_; }

    // Virtual axis tuning, units per second.
    static constexpr float kAxisSensitivity = 3.0f;
    static constexpr float kAxisGravity = 3.0f;
    static constexpr float kAxisDead = 0.001f;
    static constexpr float kGamepadDead = 0.19f;
    static constexpr float kMouseSensitivity = 0.1f;
    static constexpr int kMouseFinger = 0;

private:
    struct VirtualAxis {
        KeyCode negative, positive, altNegative, altPositive;
        int gamepadAxis;
        float value = 0;
    };
    static int Index(KeyCode k) { return static_cast<int>(k); }
    static KeyCode MouseKey(int button) {
        return button >= 0 && button <= 6
                   ? static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button)
                   : KeyCode::None;
    }
    void Apply(const InputEvent& e);
    void FingerDown(int id, Vector2 position);
    void FingerMove(int id, Vector2 position);
    void FingerEnd(int id, TouchPhase phase);
    float RawOf(const VirtualAxis& a) const;
    VirtualAxis* FindAxis(std::string_view name);
    KeyCode KeyOf(std::string_view name);
    void ReportUnknown(const char* what, std::string_view name);

    World& world_;
    std::unique_ptr<InputBackend> backend_;
    InputObserver* observer_ = nullptr;
    std::vector<InputEvent> events_;
    std::bitset<kKeyCodeCount> held_, down_, up_;
    Vector2 mousePosition_{};
    Vector2 mouseDelta_{};
    Vector2 mouseScrollDelta_{};
    std::vector<Touch> touches_;
    bool gamepadPresent_ = false;
    float gamepadAxes_[2] = {0, 0};
    bool mouseAsTouch_ = false;
    VirtualAxis horizontal_{KeyCode::A, KeyCode::D, KeyCode::LeftArrow, KeyCode::RightArrow, 0};
    VirtualAxis vertical_{KeyCode::S, KeyCode::W, KeyCode::DownArrow, KeyCode::UpArrow, 1};
    std::set<std::string, std::less<>> reported_;
};

}  // namespace fps
