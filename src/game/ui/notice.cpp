/*
 * Shows a line of text and hides it by the world clock; calling Show again restarts the time.
 */
#include "game/ui/notice.hpp"

#include <algorithm>

#include "engine/ui/canvas.hpp"
#include "engine/world.hpp"

namespace game {

void Notice::Show(std::string text) {
    if (message) message->text = std::move(text);
    shownAt_ = world().clock().time;
    // The last fade left the alpha low, so it is restored before the object appears.
    if (auto* g = object().GetComponent<eng::CanvasGroup>()) g->alpha = 1;
    object().SetActive(true);
}

void Notice::Update() {
    const double left = showSeconds - (world().clock().time - shownAt_);
    if (left <= 0) {
        shownAt_ = -1;
        object().SetActive(false);
        return;
    }
    // With the default times, 1.6 s in leaves 0.2 s and gives alpha 0.5.
    if (auto* g = object().GetComponent<eng::CanvasGroup>()) g->alpha = static_cast<float>(std::clamp(left / fadeSeconds, 0.0, 1.0));
}

ENG_COMPONENT(Notice);

}  // namespace game
