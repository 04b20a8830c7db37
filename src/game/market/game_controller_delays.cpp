// Rain, late materials, water damage, broken pipes and power surges: random delays that hold
// part of the work on the house on screen until they run out or the player pays gems.
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/time.hpp"
#include "engine/ui/text.hpp"
#include "game/common/currency.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/game_controller.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game/sales/portfolio_logic.hpp"
#include "game/ui/sounds_controller.hpp"
#include "game/ui/tut_controller.hpp"
#include "game/ui/tut_rain.hpp"

namespace game {
namespace {

// What a delay holds; also the order the roll logs its choice in.
enum class Held { rain = 0, flooring = 1, bathroom = 2, kitchen = 3 };
// The order matters: startDelay compares these values with the column index of its picture table,
// so a new icon needs a column in the same place there.
enum class Icons { weather, material, waterDamage, electric };

// One row holds what differs between delays: what is held, which pictures show and the texts.
// startDelay reads the row and needs no case per code beyond the held part.
struct DelayKind {
    // This number is stored in the "delay" preference and looked up again on a later run, so
    // renumbering a row changes what a stored delay resumes as. Zero is taken: it means no delay.
    int32_t code;
    Held held;
    Icons icons;
    const char* announcement;  // before the time
    // Starts with the closing colour tag that matches kTimeStart; without it the colour would run
    // on past the time.
    const char* cause;         // after the time
    const char* question;
    // Doubles as the key by which a pending notification is found, so the wording has to differ
    // between rows.
    const char* endNotification;
};

// Opens the colour for the time; the closing tag sits at the start of the row's cause text.
constexpr const char* kTimeStart = "<color=#F4584CFF>";
// Shared by the rain row and StopRainPurchase, which finds the notification by this exact text.
constexpr const char* kRainEnded = "Weather Delay: rain has stopped, exterior renovation will now resume!";

// HeavyRainParticle computes codes by adding a draw to 31 or 41, so the bathroom and kitchen codes
// must stay consecutive, and a new one also needs a wider draw there.
const DelayKind kKinds[] = {
    {1, Held::rain, Icons::weather, "All exterior renovation will be delayed for ", "</color> seconds due to the rain.",
     "Stop the rain and resume exterior renovation now?", kRainEnded},
    {21, Held::flooring, Icons::material, "Flooring renovation will be delayed for ",
     "</color> seconds due to materials arriving late.",
     "Speed up the materials delivery and resume flooring renovation now?",
     "Materials Delay: materials have arrived, flooring renovation will now resume!"},
    {22, Held::flooring, Icons::waterDamage, "Flooring renovation will be delayed for ",
     "</color> seconds due to water damage causes by broken pipe.", "Recover floor and resume flooring renovation now?",
     "Water damage Delay: broken pipe has been fixed, flooring renovation will now resume!"},
    {31, Held::bathroom, Icons::material, "Bathroom renovation will be delayed for ",
     "</color> seconds due to materials arriving late.",
     "Speed up the materials delivery and resume bathroom renovation now?",
     "Materials Delay: materials have arrived, bathroom renovation will now resume!"},
    {32, Held::bathroom, Icons::waterDamage, "Bathroom renovation will be delayed for ",
     "</color> seconds due to a broken pipe.", "Finish broken pipe repair and resume bathroom renovation now?",
     "Broken pipe Delay: broken pipe has been fixed, bathroom renovation will now resume!"},
    {33, Held::bathroom, Icons::electric, "Bathroom renovation will be delayed for ",
     "</color> seconds due to an electrical power surge.",
     "Finish electrical surges repair and resume bathroom renovation now?",
     "Electric surge Delay: electric surge has been fixed, bathroom renovation will now resume!"},
    {41, Held::kitchen, Icons::material, "Kitchen renovation will be delayed for ",
     "</color> seconds due to materials arriving late.",
     "Speed up the materials delivery and resume kitchen renovation now?",
     "Materials Delay: materials have arrived, kitchen renovation will now resume!"},
    {42, Held::kitchen, Icons::waterDamage, "Kitchen renovation will be delayed for ",
     "</color> seconds due to a broken pipe.", "Finish broken pipe repair and resume kitchen renovation now?",
     "Broken pipe Delay: broken pipe has been fixed, kitchen renovation will now resume!"},
    {43, Held::kitchen, Icons::electric, "Kitchen renovation will be delayed for ",
     "</color> seconds due to an electrical power surge.",
     "Finish electrical surges repair and resume kitchen renovation now?",
     "Electric surge Delay: electric surge has been fixed, kitchen renovation will now resume!"},
};

// Returns null for 0 and for a code without a row; startDelay and WithoutChanceRainActivation both
// rely on that to refuse it.
const DelayKind* kindOf(int32_t code) {
    for (const auto& k : kKinds)
        if (k.code == code) return &k;
    return nullptr;
}

// Null when there is no panel or the panel has no current house, so the result has to be tested
// before use.
HouseBaseValueHolder* currentHouse() {
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    return panel ? panel->currentHouseBaseValueHolderScript.get() : nullptr;
}

// Without player data the level counts as 0, which gives the longest odds (5 in 17) and the lowest
// price (2 gems).
int32_t playerLevel() {
    const PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    return wallet ? wallet->level : 0;
}

float realTime() { return static_cast<float>(eng::Time::realtimeSinceStartup()); }

// Work on a spec that has more than a second left.
bool running(bool started, float timer) { return started && timer > 1; }

// Both flags are written together as opposites, so the animator is not left with enter and exit
// set at once.
void setBools(eng::Animator* anim, bool enter) {
    if (!anim) return;
    anim->SetBool("Enter", enter);
    anim->SetBool("Exit", !enter);
}

}  // namespace

// Gives the exclusive upper bound of the roll in HeavyRainParticle, where 1 to 5 win. Level 0
// gives 17, a chance of 5 in 17; levels 9 and 10 both give 8, and higher levels 7, a chance of 5
// in 7. A bound below 6 would put some winning numbers out of reach.
int32_t GameController::DelayChanceRange(int32_t level) {
    if (level >= 0 && level <= 9) return 17 - level;
    if (level == 10) return 8;
    return 7;
}

// Level 0 pays 2 gems, level 5 pays 12 and level 20 pays 42; a level outside 0 to 20 also pays 42.
int32_t GameController::StopDelayPrice(int32_t level) { return level >= 0 && level <= 20 ? 2 * level + 2 : 42; }

// The limits are exclusive below: a profit of 999,999 allows one delay per house and exactly
// 1,000,000 allows two.
int32_t GameController::DelayCountMaxForProfit(int64_t totalProfit) {
    if (totalProfit < 1000000) return 1;
    if (totalProfit < 3000000) return 2;
    if (totalProfit < 5000000) return 3;
    return 4;
}

// Until a portfolio exists the player has sold nothing here.
void GameController::CalculateDelayCountMax() {
    const PortfolioLogic* portfolio = this->portfolio();
    delayCountMax = DelayCountMaxForProfit(portfolio ? portfolio->totalProfit : 0);
}

// The price is kept in a field, and StopRainPurchase charges that field, so the player pays the
// figure last shown even if the level has changed since.
void GameController::setStopPrice() {
    stopRainPriceGems = StopDelayPrice(playerLevel());
    if (RainStopPriceText) RainStopPriceText->text = eng::formatN0(stopRainPriceGems);
}

// A delay has to pass a coin flip, the house's delay limit, the sold check and the level roll, in
// that order. At level 0 the two draws together let through 1/2 times 5/17, about 15 percent of
// calls.
void GameController::HeavyRainParticle() {
    if (eng::Random::Range(0, 2) != 0) return;
    HouseBaseValueHolder* r = currentHouse();
    if (!r) return;
    // The count is kept on the house while the limit follows the player's total profit, so a
    // rising profit can open a house to further delays.
    if (r->delayCount >= delayCountMax) return;
    eng::Log::debug("startRain");
    if (r->isSold) return;
    eng::Log::debug("startRainiN");
    // Done before the roll, so the price follows the player's level even when no delay comes of
    // this call.
    setStopPrice();
    const int32_t roll = eng::Random::Range(0, DelayChanceRange(playerLevel()));
    // The draw excludes its upper bound and 0 loses, which leaves five winning numbers whatever
    // the range.
    if (roll < 1 || roll > 5) return;
    ++r->delayCount;  // counts even when another delay turns out to be running

    // The draw matches the values of Held: 0 asks for rain, 1 for flooring, 2 for bathroom and 3
    // for kitchen. It is a wish that the work in progress may overrule below.
    const int e = eng::Random::Range(0, 4);
    eng::Log::debug("delayed type random before: " + std::to_string(e));
    const bool flooring = running(r->startFlooringTimer, r->flooringTimer);
    const bool bathroom = running(r->startBathroomTimer, r->bathroomTimer);
    const bool kitchen = running(r->startKitchenTimer, r->kitchenTimer);
    // Takes the first of three rooms whose work is running, in the order given. With a draw of 2
    // and just the kitchen running, bathroom and flooring fail and the kitchen is held.
    auto firstRunning = [&](Held a, Held b, Held c) {
        for (Held h : {a, b, c})
            if ((h == Held::flooring && flooring) || (h == Held::bathroom && bathroom) || (h == Held::kitchen && kitchen))
                return h;
        // With no room work running there is nothing indoors to hold, so the delay turns into
        // rain.
        return Held::rain;
    };
    Held held = Held::rain;
    if (e == 1) held = firstRunning(Held::flooring, Held::bathroom, Held::kitchen);
    else if (e == 2) held = firstRunning(Held::bathroom, Held::flooring, Held::kitchen);
    else if (e == 3) held = firstRunning(Held::kitchen, Held::flooring, Held::bathroom);
    eng::Log::debug("delayed type random after: " + std::to_string(static_cast<int>(held)));
    // There is one rainTimer and one stored code for the whole game, so a second delay would
    // overwrite the first.
    if (isRaining || isBathroomDelay || isKitchenDelay || isFlooringDelay) return;

    // Whole seconds from 30 to 180; the upper bound is excluded.
    const float seconds = static_cast<float>(eng::Random::Range(30, 181));
    int32_t code = 1;
    switch (held) {
        case Held::rain: break;
        // Flooring has two causes, 21 and 22, and no electrical one, unlike bathroom and kitchen
        // with three each.
        case Held::flooring: code = eng::Random::Range(0, 2) == 1 ? 22 : 21; break;
        case Held::bathroom: code = 31 + eng::Random::Range(0, 3); break;
        case Held::kitchen: code = 41 + eng::Random::Range(0, 3); break;
    }
    startDelay(code, seconds);
}

// Common start for a fresh roll and a resumed delay. It marks the house, sets the hold, starts the
// countdown, dresses the popups and stores the delay, so whatever a delay needs to show or save
// belongs here.
void GameController::startDelay(int32_t code, float seconds) {
    const DelayKind* kind = kindOf(code);
    HouseBaseValueHolder* r = currentHouse();
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    // Tested before anything is written, so a refused start leaves no half-set delay behind.
    if (!kind || !r || !panel) return;
    // Remembers which house was struck; CheckRainSystemForHouseIndex compares it with the house on
    // show after a move.
    houseIndexForRain = panel->currentHouseIndex;
    // Set before the upload so that the call sees the mark. It outlasts a move to another house,
    // which clears the pause flags, and so tells later code which house to resume or release.
    r->rainyHouse = true;
    r->UploadToPlayfab(false);

    // Two flags go up per delay: the controller's one blocks a second delay, and the house's one
    // marks the work that is held.
    switch (kind->held) {
        case Held::rain:
            isRaining = true;
            r->WorkshopExteriorPause = true;
            if (auto* sounds = SoundsController::Instance()) sounds->RainStart();
            break;
        case Held::flooring:
            isFlooringDelay = true;
            r->flooringPause = true;
            break;
        case Held::bathroom:
            isBathroomDelay = true;
            r->bathroomPause = true;
            break;
        case Held::kitchen:
            isKitchenDelay = true;
            r->kitchenPause = true;
            break;
    }
    rainTimer = seconds;
    // countDownDelay does nothing until this is set.
    isStartRainingTimer = true;

    const std::string announcement =
        std::string(kind->announcement) + kTimeStart + eng::formatTimer(rainTimer) + kind->cause;
    if (rainPopupText) rainPopupText->text = announcement;
    if (auto* tut = TutRain::Instance()) tut->bodyTextString = announcement;
    // Stored for WithoutChanceRainActivation, which reads the kind from here and not from a field;
    // buying the delay off or letting it run out puts 0 back.
    eng::Prefs::SetInt("delay", code);
    // The rows are the big popup, the stop popup and the button; the columns follow Icons.
    const eng::Ref<eng::Object>* sets[3][4] = {
        {&weatherDelaySpriteBig, &materialDelaySpriteBig, &waterDamagerDelaySpriteBig, &electricDelaySpriteBig},
        {&weatherDelaySpriteBigStop, &materialDelaySpriteBigStop, &waterDamagerDelaySpriteBigStop,
         &electricDelaySpriteBigStop},
        {&weatherDelayButtonIcon, &materialDelayButtonIcon, &waterDamageDelayButtonIcon, &electricDelayButtonIcon},
    };
    // Goes through the other pictures too and switches them off, since one from an earlier delay
    // may still be on.
    for (auto& place : sets)
        for (int i = 0; i < 4; ++i) eng::SetActiveSelf(place[i]->get(), i == static_cast<int>(kind->icons));
    if (stopRainPopupText) stopRainPopupText->text = kind->question;
    if (kind->held == Held::rain) eng::SetActiveSelf(RainParticle.get(), true);

    // A resumed delay comes through here again; the check keeps it from adding a second
    // notification with the same text.
    if (auto* notes = LocalNotificationManager::Instance(); notes && !notes->HasNotification(kind->endNotification))
        notes->CreateNotification(kind->endNotification, rainTimer, "");
    setBools(rainButtonObject.get(), true);
    // Shown a moment later, so DisplayRainPopup looks at the open windows and the work in progress
    // at that time, not now.
    after(1.0, [this] { DisplayRainPopup(); }, "DisplayRainPopup");
    eng::Prefs::SetFloat("rainTimer", rainTimer);
    eng::Prefs::SetFloat("rainTimerStamp", realTime());
}

// Brings back the stored kind of delay with the time handed in. No chance is rolled and delayCount
// is left alone, so a resumed delay does not use up another of the house's allowance.
void GameController::WithoutChanceRainActivation(float _rainTimer) {
    setStopPrice();
    const int32_t code = eng::Prefs::GetInt("delay", 0);
    const DelayKind* kind = kindOf(code);
    // A code of 0 is the normal case of no delay and passes silently; just an unknown one is
    // logged.
    if (!kind && code != 0) eng::Log::error("Stored delay code " + std::to_string(code) + " is unknown; no delay resumed");
    HouseBaseValueHolder* r = currentHouse();
    if (isRaining || isBathroomDelay || isKitchenDelay || isFlooringDelay || !kind || !r) return;
    // Rain comes back only over paint work still to do.
    const float timer = kind->held == Held::rain       ? r->paintTimer
                        : kind->held == Held::flooring ? r->flooringTimer
                        : kind->held == Held::bathroom ? r->bathroomTimer
                                                       : r->kitchenTimer;
    // If the held work has finished there is nothing to delay. A stored code 21 with flooringTimer
    // at 0 is dropped here.
    if (timer <= 0) return;
    startDelay(code, _rainTimer);
}

void GameController::DelayedRainCheck() {
    const float stored = eng::Prefs::GetFloat("rainTimer", -1);
    // The seconds this run has been up are taken off the stored time: 90 stored, checked 12
    // seconds after the start, leaves 78.
    const float left = stored - realTime();
    // The default of -1, also written when a delay ends, fails the first test. A remainder of a
    // second or less is not worth starting again.
    if (stored > 1 && left > 1) WithoutChanceRainActivation(left);
}

void GameController::CheckRainSystemForHouseIndex() {
    const CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (!panel) return;
    // Moving to another house hides the delay, and coming back to the struck one shows it again
    // with the time left by then.
    if (houseIndexForRain != panel->currentHouseIndex) {
        DeactivateRain();  // the countdown goes on for the struck house
        return;
    }
    // rainTimer is the time left only while this run counts a delay down; the restored houses
    // move here before the delay stored by the last run is read, and that one resumes by
    // itself (DelayedRainCheck).
    if (const HouseBaseValueHolder* r = currentHouse(); isStartRainingTimer && r && r->rainyHouse)
        WithoutChanceRainActivation(rainTimer);
}

// Takes down the effects and the holds but leaves rainTimer, isStartRainingTimer, rainyHouse and
// the stored values alone. That lets the countdown go on after a mere change of house; a caller
// that ends the delay has to clear them itself.
void GameController::DeactivateRain() {
    if (PointerShown(instRainBox.get(), instRainArrow.get()))
        FadeOutPointer(*this, {instRainBox.get(), instRainArrow.get()});
    setBools(rainButtonObject.get(), false);
    isRaining = isBathroomDelay = isKitchenDelay = isFlooringDelay = false;
    // This is the house on show, which need not be the one that was struck; releaseStruckHouses
    // deals with the others.
    if (HouseBaseValueHolder* r = currentHouse())
        r->WorkshopExteriorPause = r->flooringPause = r->bathroomPause = r->kitchenPause = false;
    if (auto* sounds = SoundsController::Instance()) sounds->RainStop();
    eng::SetActiveSelf(RainParticle.get(), false);
}

// Hides the tutorial pointer at once, where DeactivateRain fades it out.
void GameController::disbaleTut() {
    eng::SetActiveSelf(instRainBox.get(), false);
    eng::SetActiveSelf(instRainArrow.get(), false);
}

void GameController::DisplayRainPopup() {
    const HouseBaseValueHolder* r = currentHouse();
    if (!r || IsAnyWindowOpen()) return;
    // The started flags count here, not the time left, and roof and curb work count as well,
    // though no delay is aimed at them by name.
    const bool working = r->startPaintTimer || r->startFlooringTimer || r->startBathroomTimer ||
                         r->startKitchenTimer || r->startRoofTimer || r->startCurbTimer;
    if (working) eng::SetActiveSelf(rainPopup.get(), true);
}

void GameController::RainButtonPressed() { eng::SetActiveSelf(stopRainPopup.get(), true); }

// Missing player data counts as 0 gems, so a price above zero leads to the no-gems popup.
void GameController::StopRainPurchase() {
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    const int32_t gems = wallet ? wallet->gems : 0;
    if (gems < stopRainPriceGems) {
        eng::SetActiveSelf(noGemsPopups.get(), true);
        return;
    }
    if (auto* gateway = PlayfabManager::Instance()) {
        // The answer may come after the controller has gone, so the callback holds a reference it
        // can test and not a bare pointer.
        eng::Ref<GameController> self(this);
        gateway->SubtractUserCurrency(stopRainPriceGems, CurrencyCode(CurrencyType::gems), nullptr,
                                      [self](const plat::BackendError&) {
                                          if (!self) return;
                                          eng::SetActiveSelf(self->miniLoading.get(), false);
                                          eng::SetActiveSelf(self->errorPopup.get(), true);
                                      });
    }
    // With the mark gone, coming back to this house no longer resumes the delay in
    // CheckRainSystemForHouseIndex.
    if (HouseBaseValueHolder* r = currentHouse()) r->rainyHouse = false;
    eng::SetActiveSelf(miniLoading.get(), false);
    // Written from the amount read at the top: 50 gems at a price of 12 leaves 38.
    if (wallet) wallet->ChangeVirtualCurrency(CurrencyType::gems, gems - stopRainPriceGems);
    eng::SetActiveSelf(stopRainPopup.get(), false);
    // Code 0 names no kind and -1 fails the test in DelayedRainCheck, so the next run finds
    // nothing to resume.
    eng::Prefs::SetInt("delay", 0);
    eng::Prefs::SetFloat("rainTimer", -1);
    DeactivateRain();
    // Only the rain's note is taken back, whatever the delay was.
    if (auto* notes = LocalNotificationManager::Instance(); notes && notes->HasNotification(kRainEnded))
        notes->CancelNotification(kRainEnded);
}

// Takes the time of one frame off the delay and, once it reaches zero, does the whole clean-up.
// rainTimerPause freezes the clock without ending the delay.
void GameController::countDownDelay() {
    if (!isStartRainingTimer || rainTimerPause) return;
    rainTimer -= static_cast<float>(eng::Time::deltaTime());
    if (rainButtonTimerText) rainButtonTimerText->text = eng::formatTimer(rainTimer);
    if (rainTimer > 0) return;
    rainTimer = 0;
    // The last step can overshoot, say from 0.01 to -0.01, and that has just been written as text;
    // this replaces it.
    if (rainButtonTimerText) rainButtonTimerText->text = "0:00";
    eng::Prefs::SetInt("delay", 0);
    eng::Prefs::SetFloat("rainTimer", -1);
    DeactivateRain();
    // The shown house loses its mark first, so releaseStruckHouses then passes over it and does
    // not upload it a second time.
    if (HouseBaseValueHolder* r = currentHouse()) {
        r->rainyHouse = false;
        r->UploadToPlayfab(false);
    }
    releaseStruckHouses();
    // DeactivateRain does not clear this. Left set, the clean-up and its uploads would run again
    // on the next call.
    isStartRainingTimer = false;
}

// A delay that runs out while another house is shown would otherwise hold the struck house's
// work for good: leaving it lifts only the holds of the house then shown.
void GameController::releaseStruckHouses() {
    const CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (!panel) return;
    for (const auto& house : panel->activeHouses) {
        auto* r = house ? house->GetComponent<HouseBaseValueHolder>() : nullptr;
        // The mark limits the release to struck houses; the others keep their flags and are not
        // uploaded.
        if (!r || !r->rainyHouse) continue;
        r->rainyHouse = false;
        r->WorkshopExteriorPause = r->flooringPause = r->bathroomPause = r->kitchenPause = false;
        r->UploadToPlayfab(false);
    }
}

// Takes time spent away off the clock. With 40 seconds left and 100 away the timer is set to 0 and
// the holds go now, while countDownDelay still clears the stored values and the house marks.
void GameController::resumeDelayClock(float away) {
    rainTimer -= away;
    if (rainTimer < 0) {
        rainTimer = 0;
        DeactivateRain();  // the countdown ends on the next frame
    }
}

void GameController::FallingLeaves() {
    if (!currentHouse() || isRaining || isFlooringDelay || isBathroomDelay || isKitchenDelay) return;
    // One number out of twenty, so about 5 percent of the calls that get this far start the
    // leaves.
    if (eng::Random::Range(0, 20) != 5) return;
    isFallingLeaves = true;
    eng::SetActiveSelf(leavesParticles.get(), true);
    after(2.0, [this] { DeactivateFallingLeaves(); }, "DeactivateFallingLeaves");
}

void GameController::DeactivateFallingLeaves() {
    isFallingLeaves = false;
    eng::SetActiveSelf(leavesParticles.get(), false);
}

}  // namespace game
