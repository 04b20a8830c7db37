/*
 * Runs the rating popup from opening to closing. OnEnable brings back the rating controls,
 * StarPressed stores the choice in starsCount, and SubmitButton acts on that number and schedules
 * DelayedClose.
 */
#include "game/services/rate_us_popup.hpp"

#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "game/profile/build_settings.hpp"
#include "game/ui/closing_script.hpp"
#include "platform/web/url_opener.hpp"

namespace game {

void RateUsPopup::OnEnable() {
    eng::SetActiveSelf(thankYouObject.get(), false);
    eng::SetActiveSelf(turnOffObjectsRate.get(), true);
}

void RateUsPopup::StarPressed(int32_t _starindex) {
    // All stars go dark first, so a lower second choice clears the higher ones. The index counts
    // from 0: pressing index 2 lights stars 0, 1 and 2 and makes starsCount 3.
    for (auto& star : stars) eng::SetActiveSelf(star.get(), false);
    for (int32_t i = 0; i <= _starindex && i < static_cast<int32_t>(stars.size()); ++i)
        eng::SetActiveSelf(stars[static_cast<size_t>(i)].get(), true);
    starsCount = _starindex + 1;
}

void RateUsPopup::SubmitButton() {
    // Submitted once is enough: a low rating is not asked again either.
    eng::Prefs::SetInt("rate", 1);
    if (starsCount == 2 || starsCount == 3) {
        eng::SetActiveSelf(turnOffObjectsRate.get(), false);
        eng::SetActiveSelf(thankYouObject.get(), true);
    } else if (starsCount == 4 || starsCount == 5) {
        plat::UrlOpener::of(world()).open(kStorePageUrl);
    } else {
        return;
    }
    // A second submit within the half second restarts the wait instead of queuing another close.
    cancel("DelayedClose");
    after(kCloseDelay, [this] { DelayedClose(); }, "DelayedClose");
}

// A popup with no ClosingScript on its own object is simply switched off.
void RateUsPopup::DelayedClose() {
    if (auto* closing = object().GetComponent<ClosingScript>()) closing->ClosePopup();
    else object().SetActive(false);
}

void RateUsPopup::describe(eng::Describe<RateUsPopup>& d) {
    d.field("stars", &RateUsPopup::stars);
    d.field("starsCount", &RateUsPopup::starsCount);
    d.field("turnOffObjectsRate", &RateUsPopup::turnOffObjectsRate);
    d.field("thankYouObject", &RateUsPopup::thankYouObject);
    d.method("StarPressed", &RateUsPopup::StarPressed);
    d.method("SubmitButton", &RateUsPopup::SubmitButton);
    d.method("DelayedClose", &RateUsPopup::DelayedClose);
}

ENG_COMPONENT(RateUsPopup);

}  // namespace game
