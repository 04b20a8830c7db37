#pragma once
// Identifiers fixed when the game is built (not secrets). A build may pass its own.

#ifndef FLIPSTEAD_PUSH_APP_ID
#define FLIPSTEAD_PUSH_APP_ID "5b0f6a8e-2c4d-4e1f-9a7b-3d6c8e2f1a90"
#endif

#ifndef FLIPSTEAD_STORE_PAGE_URL
#define FLIPSTEAD_STORE_PAGE_URL "https://flipstead.example/store"
#endif

// The ad networks' identifiers: each network's list of cards in the content store is named
// after its application (or game) id and lists its cards by unit.
#ifndef FLIPSTEAD_AD_APPLICATION_ID
#define FLIPSTEAD_AD_APPLICATION_ID "flipstead-house-ads"
#endif
#ifndef FLIPSTEAD_AD_BANNER_UNIT_ID
#define FLIPSTEAD_AD_BANNER_UNIT_ID "house-ads-banner"
#endif
#ifndef FLIPSTEAD_AD_INTERSTITIAL_UNIT_ID
#define FLIPSTEAD_AD_INTERSTITIAL_UNIT_ID "house-ads-interstitial"
#endif
#ifndef FLIPSTEAD_AD_VIDEO_GAME_ID
#define FLIPSTEAD_AD_VIDEO_GAME_ID "flipstead-videos"
#endif

namespace game {

inline constexpr const char* kPushAppId = FLIPSTEAD_PUSH_APP_ID;
// Where satisfied players are sent to rate the game.
inline constexpr const char* kStorePageUrl = FLIPSTEAD_STORE_PAGE_URL;
inline constexpr const char* kAdApplicationId = FLIPSTEAD_AD_APPLICATION_ID;
inline constexpr const char* kAdBannerUnitId = FLIPSTEAD_AD_BANNER_UNIT_ID;
inline constexpr const char* kAdInterstitialUnitId = FLIPSTEAD_AD_INTERSTITIAL_UNIT_ID;
inline constexpr const char* kAdVideoGameId = FLIPSTEAD_AD_VIDEO_GAME_ID;

}  // namespace game
