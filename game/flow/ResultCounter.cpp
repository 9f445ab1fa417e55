/*
 * Earnings pile up in plain counters during the run and reach the preferences only through
 * Persist, which adds them to the stored totals. The two claims and the restart first pass
 * TakeChoice. A claim then waits for its ad callback before it saves and goes to the main menu,
 * while a restart saves at once and leaves through the loading scene. Persist does not clear the
 * counters, so a second call would add the same run again.
 */
#include "game/flow/ResultCounter.h"

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/core/StoredKeys.h"
#include "game/flow/RewardedVideoHint.h"
#include "game/flow/StoredTotals.h"

void ResultCounter::Reflect(fps::TypeBuilder<ResultCounter>& b) {
    b.Field("textAmountDollars", &ResultCounter::textAmountDollars)
        .Field("textAmountEXP", &ResultCounter::textAmountEXP)
        .Operation("CounterDollars", &ResultCounter::CounterDollars)
        .Operation("CounterEXP", &ResultCounter::CounterEXP)
        .Operation("ShowAmountRewaed", &ResultCounter::ShowAmountRewaed)
        .Operation("ClickToClaim", &ResultCounter::ClickToClaim)
        .Operation("ClickToClaimX2", &ResultCounter::ClickToClaimX2)
        .Operation("SaveCounter", &ResultCounter::SaveCounter)
        .Operation("ClickToMainMenu", &ResultCounter::ClickToMainMenu)
        .Operation("ClickToRestart", &ResultCounter::ClickToRestart);
}

// From zero, seven kills give 140 dollars but only 20 experience, paid at the third and sixth
// kill.
void ResultCounter::CounterDollars() {
    killsCounter += 1;
    amountDollars += 20;
    if (killsCounter % 3 == 0) amountEXP += 10;
    ShowAmountRewaed();
}

// Leaves the labels alone; the new amount appears at the next ShowAmountRewaed.
void ResultCounter::CounterEXP() {
    amountEXP += 10;
}

void ResultCounter::ShowAmountRewaed() {
    if (fps::Text* t = textAmountDollars.Get()) t->SetText("+" + std::to_string(amountDollars));
    if (fps::Text* t = textAmountEXP.Get()) t->SetText("+" + std::to_string(amountEXP));
}

bool ResultCounter::TakeChoice() {
    if (choiceTaken_) {
        fps::Log::Info("ResultCounter: a choice is already on its way; press ignored");
        return false;
    }
    choiceTaken_ = true;
    return true;
}

void ResultCounter::ClickToClaim() {
    if (!TakeChoice()) return;
    // The callback can outlive this call, so it holds a Ref and checks it again instead of keeping
    // a bare `this`.
    fps::Ref<ResultCounter> self(this);
    auto save = [self] {
        if (ResultCounter* r = self.Get()) r->SaveCounter();
    };
    if (AdsManager* ads = AdsManager::InstanceFor(*this))
        ads->ShowInterstitial(save);
    else
        save();
}

void ResultCounter::ClickToClaimX2() {
    if (!TakeChoice()) return;
    fps::Ref<ResultCounter> self(this);
    auto claim = [self](bool finished) {
        ResultCounter* r = self.Get();
        if (!r) return;
        // Doubled only for a video watched to its reward.
        if (finished) {
            // Doubling the counters themselves makes the labels and the saved sum agree: 60 and 20
            // become 120 and 40.
            r->amountDollars *= 2;
            r->amountEXP *= 2;
        }
        r->ShowAmountRewaed();
        r->SaveCounter();
    };
    RewardedVideoHint::Offer("ads.hint_double");
    if (AdsManager* ads = AdsManager::InstanceFor(*this))
        ads->ShowRewardVideo(claim);
    else
        claim(false);
}

void ResultCounter::Persist() {
    fps::Preferences& prefs = fps::Preferences::Current();
    int d = StoredTotals::Read(PrefsKeys::AmountDollars);
    int e = StoredTotals::Read(PrefsKeys::AmountEXP);
    prefs.SetInt(PrefsKeys::AmountDollars, StoredTotals::Add(d, amountDollars));
    prefs.SetInt(PrefsKeys::AmountEXP, StoredTotals::Add(e, amountEXP));
    prefs.Save();
}

void ResultCounter::SaveCounter() {
    Persist();
    ClickToMainMenu();
}

// Saves nothing itself; SaveCounter calls Persist first.
void ResultCounter::ClickToMainMenu() {
    GetWorld().LoadScene(SceneNames::MainMenuBuildIndex);
}

void ResultCounter::ClickToRestart() {
    if (!TakeChoice()) return;
    Persist();
    // Stored before the scene change, so the level's name is already in the preferences when the
    // loading scene starts.
    fps::Preferences::Current().SetString(PrefsKeys::NameLoadingScene,
                                          GetWorld().ActiveSceneName());
    GetWorld().LoadScene(SceneNames::Loading);
}
