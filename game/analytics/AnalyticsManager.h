/*
 * Gives the game one entry point for analytics that outlives a scene change: an event goes out by
 * its string name, with or without a parameter set. Two enums list the kinds of event and
 * parameter that configured content can pick, as AnalyticsLogEvent does, and ToName turns a picked
 * value into its string. The enums, the ranges registered for them near the end and the name
 * lookup depend on each other, so a new value has to be considered in all three.
 */
#pragma once

#include <map>
#include <string>

#include "engine/core/EnumValues.h"
#include "engine/platform/AdSdk.h"
#include "game/core/SingletonBehaviour.h"

// Hands the game's analytics events to the ad SDK's event logging. Lives
// across scene loads.
class AnalyticsManager : public DontDestroyBehaviour<AnalyticsManager> {
    FPS_TYPE(AnalyticsManager, fps::Component)

public:
    // The values run without a gap from 0 to 35. A new event fits at the end, as 36, and the
    // registered range below must then name it as its last value.
    enum class Events : int {
        Custom = 0,
        AddPaymentInfo = 1,
        AddShippingInfo = 2,
        AddToCart = 3,
        AddToWishlist = 4,
        AdImpression = 5,
        AppOpen = 6,
        BeginCheckout = 7,
        CampaignDetails = 8,
        EarnVirtualCurrency = 9,
        GenerateLead = 10,
        JoinGroup = 11,
        LevelEnd = 12,
        LevelStart = 13,
        LevelUp = 14,
        Login = 15,
        PostScore = 16,
        Purchase = 17,
        Refund = 18,
        RemoveFromCart = 19,
        ScreenView = 20,
        Search = 21,
        SelectContent = 22,
        SelectItem = 23,
        SelectPromotion = 24,
        Share = 25,
        SignUp = 26,
        SpendVirtualCurrency = 27,
        TutorialBegin = 28,
        TutorialComplete = 29,
        UnlockAchievement = 30,
        ViewCart = 31,
        ViewItem = 32,
        ViewItemList = 33,
        ViewPromotion = 34,
        ViewSearchResults = 35,
    };
    // Numbered the same way, from 0 to 70. ParameterStruct pairs one of these with a free name and
    // a text value, and starts out as Custom.
    enum class Parameters : int {
        Custom = 0,
        AchievementId = 1,
        Aclid = 2,
        AdFormat = 3,
        AdNetworkClickId = 4,
        AdPlatform = 5,
        AdSource = 6,
        AdUnitName = 7,
        Affiliation = 8,
        Cp1 = 9,
        Campaign = 10,
        CampaignId = 11,
        Character = 12,
        Content = 13,
        ContentType = 14,
        Coupon = 15,
        CreativeFormat = 16,
        CreativeName = 17,
        CreativeSlot = 18,
        Currency = 19,
        Destination = 20,
        Discount = 21,
        EndDate = 22,
        ExtendSession = 23,
        FlightNumber = 24,
        GroupId = 25,
        Index = 26,
        ItemBrand = 27,
        ItemCategory = 28,
        ItemCategory2 = 29,
        ItemCategory3 = 30,
        ItemCategory4 = 31,
        ItemCategory5 = 32,
        ItemId = 33,
        ItemListId = 34,
        ItemListName = 35,
        ItemName = 36,
        ItemVariant = 37,
        Items = 38,
        Level = 39,
        LevelName = 40,
        Location = 41,
        LocationId = 42,
        MarketingTactic = 43,
        Medium = 44,
        Method = 45,
        NumberOfNights = 46,
        NumberOfPassengers = 47,
        NumberOfRooms = 48,
        Origin = 49,
        PaymentType = 50,
        Price = 51,
        PromotionId = 52,
        PromotionName = 53,
        Quantity = 54,
        Score = 55,
        ScreenClass = 56,
        ScreenName = 57,
        SearchTerm = 58,
        Shipping = 59,
        ShippingTier = 60,
        Source = 61,
        SourcePlatform = 62,
        StartDate = 63,
        Success = 64,
        Tax = 65,
        Term = 66,
        TransactionId = 67,
        TravelClass = 68,
        Value = 69,
        VirtualCurrencyName = 70,
    };

    // Takes any string, so an event outside the enum can be sent too; for a listed one, ToName
    // supplies the string.
    void LogEvent(const std::string& eventName);
    // Null for no parameters.
    void LogEvent(const std::string& eventName, const fps::AnalyticsParams* keyValues);

    // These helpers take plain arguments, so their callers need not build an AnalyticsParams
    // themselves.
    void LevelStart(const std::string& level, int difficult);
    void LevelEnd(const std::string& level, int difficult);
    void LevelStatus(const std::string& level, int difficult, const std::string& status);
    void TutorialBegin(const std::string& name);
    void TutorialSkip(const std::string& name, int step);
    void TutorialComplete(const std::string& name);
    void RateUs(const std::string& location);
};

// Both ends are named by enumerator: 0 to 35 here, 0 to 70 on the next line. A value added after
// the last one stays outside the range until it is named here.
FPS_ENUM_RANGE(AnalyticsManager::Events, Custom, ViewSearchResults)
FPS_ENUM_RANGE(AnalyticsManager::Parameters, Custom, VirtualCurrencyName)

// The standard names of events and parameters.
struct Extensions {
    // "none" for Custom and for values without a standard name.
    static std::string ToName(AnalyticsManager::Events e);
    // The enum type selects the overload, so the two Custom values stay distinct although both are
    // 0.
    static std::string ToName(AnalyticsManager::Parameters p);
};
