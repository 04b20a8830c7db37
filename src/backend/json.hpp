#pragma once
#include <nlohmann/json.hpp>

namespace backend {

// Member order matters to the game's readers, so every reply keeps insertion order.
using Json = nlohmann::ordered_json;

}  // namespace backend
