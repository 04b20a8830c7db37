#pragma once
// The crew steps: leaving the workshop points at the crews with the managers tab ready, and
// the managers panel explains managers, then points at the project manager.
#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace game {

class TutRenovationManagers : public eng::Component {
public:
    eng::Ref<eng::Object> instBoxManagers, instArrowManagers;
    eng::Ref<eng::Object> renovationScreen;  // the crew screen with its two tabs

    void OnDisable() override;

    static void describe(eng::Describe<TutRenovationManagers>& d);
};

class TutManagers : public eng::Component {
public:
    eng::Ref<eng::Object> instBoxManagers, pmArrow, renovationCloseButton, instBlocker;
    eng::Ref<eng::Object> parent;  // the crew screen, kept open under the note

    void OnEnable() override;
    void OnDisable() override;
    void InstBoxDisappear();

    static void describe(eng::Describe<TutManagers>& d);
};

}  // namespace game
