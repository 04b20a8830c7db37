#pragma once
#include <string>

#include "engine/component.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"

namespace game {

// Says over whatever is on screen what kept the game from using its files at start-up, and
// where they are. When the game can go on the player closes it; when it cannot, it stays.
struct StartupProblem : eng::Component {
    eng::Ref<eng::Text> title;
    eng::Ref<eng::Text> message;
    eng::Ref<eng::Button> closeButton;

    void Show(std::string heading, std::string text, bool canGoOn);
    void Close();

    void Awake() override;

    static void describe(eng::Describe<StartupProblem>& d) {
        d.field("title", &StartupProblem::title);
        d.field("message", &StartupProblem::message);
        d.field("closeButton", &StartupProblem::closeButton);
        d.method("Show", &StartupProblem::Show);
        d.method("Close", &StartupProblem::Close);
    }
};

}  // namespace game
