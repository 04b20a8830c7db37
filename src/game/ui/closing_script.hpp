#pragma once
#include "engine/component.hpp"
#include "engine/ui/scroll_rect.hpp"

namespace game {

// A popup's way out: its animator plays the closing clip ("Disable"), then the popup is
// hidden once the clip is over. The timer belongs to `owner`.
void FadeOutPopup(eng::Component& owner, eng::Object* popup);

// How every popup closes: its animator plays the way out, then the popup is hidden. Its
// horizontal scroll views start at the left each time it opens.
struct ClosingScript : eng::Component {
    eng::Ref<eng::ScrollRect> currentScrollRect;
    eng::Ref<eng::ScrollRect> tabbedScrollRect;

    void ClosePopup();

    void OnEnable() override;
    void OnDisable() override;

    static void describe(eng::Describe<ClosingScript>& d) {
        d.field("currentScrollRect", &ClosingScript::currentScrollRect);
        d.field("tabbedScrollRect", &ClosingScript::tabbedScrollRect);
        d.method("ClosePopup", &ClosingScript::ClosePopup);
    }
};

}  // namespace game
