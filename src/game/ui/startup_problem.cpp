/*
 * Fills and shows a message panel, whose close button hides it again and is offered only when the
 * game can go on.
 */
#include "game/ui/startup_problem.hpp"

#include "engine/object.hpp"

namespace game {

void StartupProblem::Awake() {
    if (closeButton) closeButton->onClick.AddListener([this] { Close(); });
}

void StartupProblem::Show(std::string heading, std::string text, bool canGoOn) {
    if (title) title->text = std::move(heading);
    if (message) message->text = std::move(text);
    if (closeButton) eng::SetActiveSelf(&closeButton->object(), canGoOn);
    // Switched on last, when the texts and the button are already set.
    eng::SetActiveSelf(&object(), true);
}

void StartupProblem::Close() { eng::SetActiveSelf(&object(), false); }

ENG_COMPONENT(StartupProblem);

}  // namespace game
