#pragma once
#include "engine/object.hpp"

namespace game {

struct Extensions {
    // Shows or hides only on a change, so a shown object is not re-enabled.
    static void SetActiveSelf(eng::Object* obj, bool active) { eng::SetActiveSelf(obj, active); }
};

}  // namespace game
