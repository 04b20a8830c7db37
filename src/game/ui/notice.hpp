#pragma once
#include <string>

#include "engine/component.hpp"
#include "engine/ui/text.hpp"

namespace game {

// A short line over the game ("Coming soon"), shown for a moment and faded out; a bound
// button shows it with its own text. Its object starts hidden; its canvas group fades it and
// lets taps through.
struct Notice : eng::Component {
    eng::Ref<eng::Text> message;
    float showSeconds = 1.8f;
    float fadeSeconds = 0.4f;  // the last part of the time shown

    void Show(std::string text);

    void Update() override;

    static void describe(eng::Describe<Notice>& d) {
        d.field("message", &Notice::message);
        d.field("showSeconds", &Notice::showSeconds);
        d.field("fadeSeconds", &Notice::fadeSeconds);
        d.method("Show", &Notice::Show);
    }

private:
    double shownAt_ = -1;
};

}  // namespace game
