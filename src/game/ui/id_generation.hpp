#pragma once
#include <string>

#include "engine/guid.hpp"

namespace game {

struct IdGeneration {
    // A fresh random GUID, 8-4-4-4-12 hexadecimal digits with hyphens.
    static std::string GenerateUniqueId() { return eng::GenerateUniqueId(); }
};

}  // namespace game
