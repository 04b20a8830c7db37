#pragma once
#include "engine/component.hpp"
#include "engine/routine.hpp"

namespace game {

// Asks for its own rectangle to be laid out again one frame after a change of content.
struct ContentFitterHelper : eng::Component {
    void MarkRebuild();

    static void describe(eng::Describe<ContentFitterHelper>& d) { d.method("MarkRebuild", &ContentFitterHelper::MarkRebuild); }

private:
    eng::Routine Rebuild();
    eng::RoutineHandle rebuild_;
};

}  // namespace game
