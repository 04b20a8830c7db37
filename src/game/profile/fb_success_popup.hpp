#pragma once
// Tells the player that the social network is linked; closing it lets the held-back screen show.
#include "engine/component.hpp"

namespace game {

class FBSuccessPopup : public eng::Component {
public:
    void ClosePopup();
    static void describe(eng::Describe<FBSuccessPopup>& d) { d.method("ClosePopup", &FBSuccessPopup::ClosePopup); }
};

}  // namespace game
