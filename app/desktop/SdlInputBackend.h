#pragma once

#include <vector>

#include "engine/input/InputBackend.h"

union SDL_Event;
struct _SDL_GameController;

// The input layer's backend for the desktop window. The window's event loop
// hands every SDL event to Feed(); the input step then takes the ones that
// concern the player's devices, already turned into input events: keys,
// mouse buttons and motion (y up, in Screen pixels), touches, and the first
// game controller's left stick and buttons. Keys held when the window loses
// focus are released, so none stays stuck down.
class SdlInputBackend : public fps::InputBackend {
public:
    SdlInputBackend();
    ~SdlInputBackend() override;
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    // `windowWidth` and `windowHeight` are the window's size in the event
    // coordinates (SDL window units), for scaling pointer positions.
    void Feed(const SDL_Event& e, int windowWidth, int windowHeight);
    void Poll(std::vector<fps::InputEvent>& out) override;

    // The input layer's key for an SDL key code; KeyCode::None when it has none.
    static fps::KeyCode KeyFor(int sdlKey);
    // Lets go of every held key and button (lost focus, or something else
    // takes the events for a while).
    void ReleaseAll();

private:
    // A key or button down or up; a repeated press is no new one.
    void Press(fps::KeyCode key, bool down);
    void FeedMouse(const SDL_Event& e, int windowWidth, int windowHeight);
    void FeedController(const SDL_Event& e);
    void Queue(fps::InputEvent::Kind kind, int id, fps::Vector2 value = {});
    void OpenController(int deviceIndex);

    std::vector<fps::InputEvent> pending_;
    std::vector<int> held_;
    _SDL_GameController* controller_ = nullptr;
    int controllerId_ = -1;
};
