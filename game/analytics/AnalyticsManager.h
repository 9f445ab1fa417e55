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
    enum class Events : int {
        Custom = 0,
        FirebaseAddPaymentInfo = 1,
        FirebaseAddShippingInfo = 2,
        FirebaseAddToCart = 3,
        FirebaseAddToWishlist = 4,
        FirebaseAdImpression = 5,
        FirebaseAppOpen = 6,
        FirebaseBeginCheckout = 7,
        FirebaseCampaignDetails = 8,
        FirebaseEarnVirtualCurrency = 9,
        FirebaseGenerateLead = 10,
        FirebaseJoinGroup = 11,
        FirebaseLevelEnd = 12,
        FirebaseLevelStart = 13,
        FirebaseLevelUp = 14,
        FirebaseLogin = 15,
        FirebasePostScore = 16,
        FirebasePurchase = 17,
        FirebaseRefund = 18,
        FirebaseRemoveFromCart = 19,
        FirebaseScreenView = 20,
        FirebaseSearch = 21,
        FirebaseSelectContent = 22,
        FirebaseSelectItem = 23,
        FirebaseSelectPromotion = 24,
        FirebaseShare = 25,
        FirebaseSignUp = 26,
        FirebaseSpendVirtualCurrency = 27,
        FirebaseTutorialBegin = 28,
        FirebaseTutorialComplete = 29,
        FirebaseUnlockAchievement = 30,
        FirebaseViewCart = 31,
        FirebaseViewItem = 32,
        FirebaseViewItemList = 33,
        FirebaseViewPromotion = 34,
        FirebaseViewSearchResults = 35,
    };
    enum class Parameters : int {
        Custom = 0,
        FirebaseAchievementId = 1,
        FirebaseAclid = 2,
        FirebaseAdFormat = 3,
        FirebaseAdNetworkClickID = 4,
        FirebaseAdPlatform = 5,
        FirebaseAdSource = 6,
        FirebaseAdUnitName = 7,
        FirebaseAffiliation = 8,
        FirebaseCP1 = 9,
        FirebaseCampaign = 10,
        FirebaseCampaignID = 11,
        FirebaseCharacter = 12,
        FirebaseContent = 13,
        FirebaseContentType = 14,
        FirebaseCoupon = 15,
        FirebaseCreativeFormat = 16,
        FirebaseCreativeName = 17,
        FirebaseCreativeSlot = 18,
        FirebaseCurrency = 19,
        FirebaseDestination = 20,
        FirebaseDiscount = 21,
        FirebaseEndDate = 22,
        FirebaseExtendSession = 23,
        FirebaseFlightNumber = 24,
        FirebaseGroupId = 25,
        FirebaseIndex = 26,
        FirebaseItemBrand = 27,
        FirebaseItemCategory = 28,
        FirebaseItemCategory2 = 29,
        FirebaseItemCategory3 = 30,
        FirebaseItemCategory4 = 31,
        FirebaseItemCategory5 = 32,
        FirebaseItemId = 33,
        FirebaseItemListID = 34,
        FirebaseItemListName = 35,
        FirebaseItemName = 36,
        FirebaseItemVariant = 37,
        FirebaseItems = 38,
        FirebaseLevel = 39,
        FirebaseLevelName = 40,
        FirebaseLocation = 41,
        FirebaseLocationID = 42,
        FirebaseMarketingTactic = 43,
        FirebaseMedium = 44,
        FirebaseMethod = 45,
        FirebaseNumberOfNights = 46,
        FirebaseNumberOfPassengers = 47,
        FirebaseNumberOfRooms = 48,
        FirebaseOrigin = 49,
        FirebasePaymentType = 50,
        FirebasePrice = 51,
        FirebasePromotionID = 52,
        FirebasePromotionName = 53,
        FirebaseQuantity = 54,
        FirebaseScore = 55,
        FirebaseScreenClass = 56,
        FirebaseScreenName = 57,
        FirebaseSearchTerm = 58,
        FirebaseShipping = 59,
        FirebaseShippingTier = 60,
        FirebaseSource = 61,
        FirebaseSourcePlatform = 62,
        FirebaseStartDate = 63,
        FirebaseSuccess = 64,
        FirebaseTax = 65,
        FirebaseTerm = 66,
        FirebaseTransactionId = 67,
        FirebaseTravelClass = 68,
        FirebaseValue = 69,
        FirebaseVirtualCurrencyName = 70,
    };

    void LogEvent(const std::string& eventName);
    // Null for no parameters.
    void LogEvent(const std::string& eventName, const fps::AnalyticsParams* keyValues);

    void LevelStart(const std::string& level, int difficult);
    void LevelEnd(const std::string& level, int difficult);
    void LevelStatus(const std::string& level, int difficult, const std::string& status);
    void TutorialBegin(const std::string& name);
    void TutorialSkip(const std::string& name, int step);
    void TutorialComplete(const std::string& name);
    void RateUs(const std::string& location);
};

FPS_ENUM_RANGE(AnalyticsManager::Events, Custom, FirebaseViewSearchResults)
FPS_ENUM_RANGE(AnalyticsManager::Parameters, Custom, FirebaseVirtualCurrencyName)

// The standard names of events and parameters.
struct Extensions {
    // "none" for Custom and for values without a standard name.
    static std::string ToName(AnalyticsManager::Events e);
    static std::string ToName(AnalyticsManager::Parameters p);
};
