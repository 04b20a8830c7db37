#pragma once
// The backend's time stamps as text ("2024-05-01T10:20:30.123Z"), for the game, which speaks to
// the backend only through this layer.
#include "backend/utc_time.hpp"

namespace plat {

using backend::formatUtcMs;
using backend::parseUtcMs;
using backend::systemNowMs;

}  // namespace plat
