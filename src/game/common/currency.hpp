#pragma once
// The backend's codes of the two virtual currencies.
#include <string>

#include "game/common/enums.hpp"

namespace game {

inline constexpr const char* kCashCode = "CH";
inline constexpr const char* kGemsCode = "GM";

inline std::string CurrencyCode(CurrencyType t) { return t == CurrencyType::gems ? kGemsCode : kCashCode; }

}  // namespace game
