/*
 * Checks preferences stored under keys that carry the company and product names, and a loader
 * component that restores a toggle from such a key. The fixture sets the names Acme and Shooter
 * and empties the store, so the expected keys can be spelled out in full; afterwards it puts the
 * old names back. The restore tests write a value first and build the toggle second, because
 * restoring happens as the loader is created.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/CoreTypes.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/ui/Toggle.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/PropertiesKeys.h"
#include "fpskit/core/kx_PrefsLoader.h"
#include "tests/harness/TestWorld.h"

namespace {

class PropertiesKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        RegisterFpskitTypes();
        fps::Register<fps::Toggle>();
        company = fps::Application::CompanyName();
        product = fps::Application::ProductName();
        fps::Application::SetNames("Acme", "Shooter");
        prefs().DeleteAll();
    }
    void TearDown() override {
        prefs().DeleteAll();
        fps::Application::SetNames(company, product);
    }
    static fps::Preferences& prefs() { return fps::Preferences::Current(); }

    // A toggle with a loader, created in one step so the loader's creation
    // sees its fields.
    kx_PrefsLoader* MakeToggle(const char* key, int type, bool defaultBool, bool startOn) {
        fps::SceneObject& o = tw.world().CreateObject("Toggle");
        // Kept inactive while being built: the loader's creation waits for activation, and on an
        // active object it would run before its key is set.
        o.SetActive(false);
        toggle = o.AddComponent<fps::Toggle>();
        // Sets the starting state without telling listeners, so the outcome seen later comes from
        // the loader.
        toggle->SetIsOnWithoutNotify(startOn);
        auto* loader = o.AddComponent<kx_PrefsLoader>();
        loader->PrefsKey = key;
        loader->m_Type = type;
        loader->DefaultBool = defaultBool;
        o.SetActive(true);
        return loader;
    }

    std::string company, product;
    fps::test::TestWorld tw;
    // The toggle of the latest MakeToggle call; earlier ones stay in the world but are no longer
    // checked.
    fps::Toggle* toggle = nullptr;
};

TEST_F(PropertiesKeysTest, KeysCarryCompanyProductAndPlayer) {
    EXPECT_EQ(PropertiesKeys::GetUniqueKey("sensitivity"), "Acme.Shooter.sensitivity");
    EXPECT_EQ(PropertiesKeys::GetUniqueKeyForPlayer("kills", "P1"), "Acme.Shooter.P1.kills");
}

TEST_F(PropertiesKeysTest, BoolPrefsAreTrueOnlyForAStoredOne) {
    struct Case {
        const char* what;
        bool store;
        int stored;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"nothing stored, default true", false, 0, true, true},
        {"nothing stored, default false", false, 0, false, false},
        {"stored 1", true, 1, false, true},
        {"stored 0", true, 0, true, false},
        {"stored 2 is not true", true, 2, true, false},
    };
    for (const Case& c : cases) {
        prefs().DeleteKey("flag");
        if (c.store) prefs().SetInt("flag", c.stored);
        EXPECT_EQ(PropertiesKeys::GetBoolPrefs("flag", c.defaultValue), c.expected) << c.what;
    }
    PropertiesKeys::SetBoolPrefs("flag", true);
    // The fallback -1 tells a missing value from a stored 0.
    EXPECT_EQ(prefs().GetInt("flag", -1), 1);
    PropertiesKeys::SetBoolPrefs("flag", false);
    EXPECT_EQ(prefs().GetInt("flag", -1), 0);
}

TEST_F(PropertiesKeysTest, PrefsLoaderRestoresTheToggleFromItsUniqueKey) {
    prefs().SetInt("Acme.Shooter.AutoFire", 0);
    prefs().SetInt("AutoFire", 1);  // the bare key is not the loader's
    // Starts on with default true, so going off can only come from the 0 under the full key.
    MakeToggle("AutoFire", 0, true, true);
    EXPECT_FALSE(toggle->IsOn());

    MakeToggle("NeverStored", 0, true, false);
    EXPECT_TRUE(toggle->IsOn()) << "the default stands for a missing value";

    prefs().SetInt("Acme.Shooter.Other", 1);
    // Type 1 with a stored 1 and default true: had either been applied, the toggle would be on.
    MakeToggle("Other", 1, true, false);
    EXPECT_FALSE(toggle->IsOn()) << "only toggles (type 0) are restored";
    MakeToggle("", 0, true, false);
    EXPECT_FALSE(toggle->IsOn()) << "no key, nothing restored";
}

TEST_F(PropertiesKeysTest, PrefsLoaderStoresThroughSet) {
    kx_PrefsLoader* loader = MakeToggle("Vibration", 0, true, false);
    loader->Set(false);
    EXPECT_EQ(prefs().GetInt("Acme.Shooter.Vibration", -1), 0);
    // Calls Set by name through the reflected operations; the stored 0 turning into 1 shows that
    // the value arrived.
    EXPECT_TRUE(fps::InvokeOperation(*loader, "Set", fps::Value{true}));
    EXPECT_EQ(prefs().GetInt("Acme.Shooter.Vibration", -1), 1);
}

}  // namespace
