#pragma once
// Identifiers fixed when the game is built (not secrets). A build may pass its own.

#ifndef FLIPSTEAD_PUSH_APP_ID
#define FLIPSTEAD_PUSH_APP_ID "5b0f6a8e-2c4d-4e1f-9a7b-3d6c8e2f1a90"
#endif

#ifndef FLIPSTEAD_STORE_PAGE_URL
#define FLIPSTEAD_STORE_PAGE_URL "https://flipstead.example/store"
#endif

namespace game {

inline constexpr const char* kPushAppId = FLIPSTEAD_PUSH_APP_ID;
// Where satisfied players are sent to rate the game.
inline constexpr const char* kStorePageUrl = FLIPSTEAD_STORE_PAGE_URL;

}  // namespace game
