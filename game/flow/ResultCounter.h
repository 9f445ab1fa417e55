#pragma once

#include "engine/core/Component.h"

namespace fps {
class Text;
}

// Counts the dollars and experience of the current run, shows them, and
// claims them (plainly or doubled after a rewarded video) into the stored
// totals. Once Claim, Claim x2 or a restart was pressed, the screen ignores
// further presses until it leaves, so a run is saved once.
class ResultCounter : public fps::Component {
    FPS_TYPE(ResultCounter, fps::Component)

public:
    fps::Ref<fps::Text> textAmountDollars;
    fps::Ref<fps::Text> textAmountEXP;
    int killsCounter = 0;
    int amountDollars = 0;
    int amountEXP = 0;

    void CounterDollars();
    void CounterEXP();
    void ShowAmountRewaed();
    void ClickToClaim();
    void ClickToClaimX2();
    void SaveCounter();
    void ClickToMainMenu();
    void ClickToRestart();

    // The first result-screen choice takes the screen; later ones are
    // refused (false). Shared with MissionResult.
    bool TakeChoice();
    bool ChoiceTaken() const { return choiceTaken_; }

private:
    void Persist();
    bool choiceTaken_ = false;
};
