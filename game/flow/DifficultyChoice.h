#pragma once

#include <functional>
#include <utility>

// A world service: the difficulty the soldiers of one world fight at, as the settings' option
// index (Easy 0, Normal 1, Hard 2). The game's set-up tells it the
// difficulty in force and installs what a new choice does (store it and
// rescale the soldiers); without that a choice only shows.
class DifficultyChoice {
public:
    static constexpr int kEasy = 0;
    static constexpr int kNormal = 1;
    static constexpr int kHard = 2;

    int Current() const { return current_; }
    // What the set-up applied; raises nothing.
    void SetCurrent(int option) { current_ = option; }
    void SetOnChoose(std::function<void(int)> onChoose) { onChoose_ = std::move(onChoose); }
    // A player's pick: a change of difficulty is handed to the set-up; the
    // difficulty in force again is not (nothing is stored or rescaled).
    void Choose(int option);

private:
    int current_ = kNormal;
    std::function<void(int)> onChoose_;
};
