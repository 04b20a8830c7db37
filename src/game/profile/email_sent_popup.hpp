#pragma once
// Tells the player that the recovery e-mail is on its way.
#include "engine/component.hpp"

namespace game {

class EmailSentPopup : public eng::Component {
public:
    void ClosePopup();
    static void describe(eng::Describe<EmailSentPopup>& d) { d.method("ClosePopup", &EmailSentPopup::ClosePopup); }
};

}  // namespace game
