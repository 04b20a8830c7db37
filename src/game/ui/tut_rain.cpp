/*
 * Words the delay popup from the stored delay code and the time left, and ties the delay button's
 * pointer to that popup closing. The first close shows the pointer and stores the step; later
 * closes bring up the stop offer instead. A second component fades the pointer when it is enabled.
 */
#include "game/ui/tut_rain.hpp"

#include <cmath>

#include "engine/format.hpp"
#include "engine/prefs.hpp"
#include "game/market/game_controller.hpp"
#include "game/ui/tut_controller.hpp"

namespace game {
namespace {

eng::Ref<TutRain> instance;

// One row for each delay code. The time goes between the two texts, inside the color tag that the
// prefix opens and the suffix closes, so the halves must stay paired.
struct DelayWords {
    int code;
    const char* prefix;
    const char* suffix;
};
constexpr DelayWords kWords[] = {
    {1, "All exterior renovation will be delayed for <color=#F4584CFF>", "</color> seconds due to the rain."},
    {21, "Flooring renovation will be delayed for <color=#F4584CFF>", "</color> seconds due to materials arriving late."},
    {22, "Flooring renovation will be delayed for <color=#F4584CFF>",
     "</color> seconds due to water damage causes by broken pipe."},
    {31, "Bathroom renovation will be delayed for <color=#F4584CFF>", "</color> seconds due to materials arriving late."},
    {32, "Bathroom renovation will be delayed for <color=#F4584CFF>", "</color> seconds due to a broken pipe."},
    {33, "bathroom renovation will be delayed for <color=#F4584CFF>",
     "</color> seconds due to an electrical power surge."},
    {41, "kitchen renovation will be delayed for <color=#F4584CFF>", "</color> seconds due to materials arriving late."},
    {42, "kitchen renovation will be delayed for <color=#F4584CFF>", "</color> seconds due to a broken pipe."},
    {43, "kitchen renovation will be delayed for <color=#F4584CFF>",
     "</color> seconds due to an electrical power surge."},
};

}  // namespace

ENG_COMPONENT(TutRain);
ENG_COMPONENT(TutRainDisable);

TutRain* TutRain::Instance() { return instance.get(); }

void TutRain::Awake() { instance = eng::Ref<TutRain>(this); }

void TutRain::OnDestroy() {
    // Only the current holder clears the slot, so a step that woke later keeps it.
    if (instance.get() == this) instance.reset();
}

std::string TutRain::DelayText(int code, float seconds) {
    for (const DelayWords& w : kWords)
        if (w.code == code) {
            const double t = seconds;
            // Splits the time into minutes and seconds: 125 gives floor(125 / 60) = 2 and a
            // remainder of 5.
            return std::string(w.prefix) + eng::formatMinutesSeconds(std::floor(t / 60), std::fmod(t, 60.0)) +
                   w.suffix;
        }
    return {};
}

void TutRain::OnEnable() {
    const GameController* gc = GameController::Instance();
    // With nothing stored the code is 0, which has no row: the text comes back empty and `body`
    // keeps what it had. Without a controller the time reads as 0.
    const std::string text = DelayText(eng::Prefs::GetInt("delay", 0), gc ? gc->rainTimer : 0.0f);
    if (!text.empty() && body) body->text = text;
}

void TutRain::OnDisable() {
    // A popup that goes away with its scene has not been closed by the player, so the step stays
    // unmarked.
    if (object().destroyed()) return;
    if (TutStepDone("tut_rain")) {
        if (GameController* gc = GameController::Instance()) eng::SetActiveSelf(gc->stopRainPopup.get(), true);
        eng::SetActiveSelf(instRainBox.get(), false);
        eng::SetActiveSelf(instRainArrow.get(), false);
        return;
    }
    ShowTutStep(TutController::TutType::Delay);
    TutStepShown("tut_rain");
}

void TutRain::describe(eng::Describe<TutRain>& d) {
    d.field("instRainBox", &TutRain::instRainBox);
    d.field("instRainArrow", &TutRain::instRainArrow);
    d.field("body", &TutRain::body);
    d.field("bodyTextString", &TutRain::bodyTextString);
}

// Both parts must be showing; if either is missing or hidden, nothing is faded and no timer is
// started.
void TutRainDisable::OnEnable() {
    if (PointerShown(instRainBox.get(), instRainArrow.get()))
        FadeOutPointer(*this, {instRainBox.get(), instRainArrow.get()});
}

void TutRainDisable::describe(eng::Describe<TutRainDisable>& d) {
    d.field("instRainBox", &TutRainDisable::instRainBox);
    d.field("instRainArrow", &TutRainDisable::instRainArrow);
}

}  // namespace game
