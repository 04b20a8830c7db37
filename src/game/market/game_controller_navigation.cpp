// Moving the view between the houses in progress: arrows, swipes, jumps, and taking a sold
// house off the screen.
#include <algorithm>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/format.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/game_controller.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/sales/offer_hud.hpp"

namespace game {
namespace {

// Hands out the panel's own list, not a copy, so the erase in RemoveNow changes what the panel
// holds. Null means there is no panel, and callers must test for it.
std::vector<eng::Ref<eng::Object>>* housesInProgress() {
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    return panel ? &panel->activeHouses : nullptr;
}

// A missing panel counts as zero houses, so callers treat it just like an empty list.
int houseCount() {
    auto* houses = housesInProgress();
    return houses ? static_cast<int>(houses->size()) : 0;
}

// Any index outside the list gives null instead of reading past its end. The slide code leans on
// this: with one house, PreviousButton asks for index 1 and gets null.
eng::Object* houseAt(int i) {
    auto* houses = housesInProgress();
    if (!houses || i < 0 || i >= static_cast<int>(houses->size())) return nullptr;
    return (*houses)[static_cast<size_t>(i)].get();
}

eng::Image* imageOf(const eng::Object* o) { return o ? o->GetComponent<eng::Image>() : nullptr; }
eng::Image* imageOf(const eng::Ref<eng::Object>& o) { return imageOf(o.get()); }

// Switches only the picture, not the object. For the two arrows this flag is also state: Swipe
// reads it to learn whether a move is allowed.
void setImageEnabled(const eng::Ref<eng::Object>& o, bool on) {
    if (auto* image = imageOf(o)) image->setEnabled(on);
}

// The picture of a house in progress onto one of the slide canvas's pictures.
void showOnSlide(const eng::Ref<eng::Object>& slot, int houseIndex) {
    eng::Image* to = imageOf(slot);
    eng::Image* from = imageOf(houseAt(houseIndex));
    // If either picture is missing, the slide keeps the one it had.
    if (to && from) to->sprite = from->sprite;
}

// Houses stay in the list with their objects untouched; only their pictures go off. Callers follow
// it with showAsCurrent, which turns one back on.
void hideEveryHouseImage() {
    if (auto* houses = housesInProgress())
        for (auto& h : *houses)
            if (auto* image = imageOf(h)) image->setEnabled(false);
}

// Does not hide the house shown before, so hideEveryHouseImage has to run first. An index outside
// the list changes nothing.
void showAsCurrent(int i) {
    eng::Object* house = houseAt(i);
    if (!house) return;
    if (auto* image = imageOf(house)) image->setEnabled(true);
    if (auto* record = house->GetComponent<HouseBaseValueHolder>()) record->MakeThisHouseCurrent();
}

void setGray(const eng::Ref<eng::Object>& cam, bool enabled, float rampOffset) {
    auto* gray = cam ? cam->GetComponent<eng::GrayscaleEffect>() : nullptr;
    if (!gray) return;
    gray->setEnabled(enabled);
    gray->rampOffset = rampOffset;
}

// The house being left takes its work icons and its offer banner with it.
void leaveCurrentHouse() {
    if (auto* hud = HUDManager::Instance()) hud->CleanCurrentHouseHUD();
    if (auto* banner = OfferHUD::Instance()) banner->CloseButton();
}

}  // namespace

// Turns both arrows on and then takes away those that lead nowhere. With 3 houses, index 0 loses
// Previous, index 1 keeps both and index 2 loses Next, since 2 + 1 == 3.
void GameController::RefreshArrows() {
    const int count = houseCount();
    setImageEnabled(NextButtonObject, true);
    setImageEnabled(PreviousButtonObject, true);
    if (index == 0) setImageEnabled(PreviousButtonObject, false);
    if (count == 1) {
        setImageEnabled(NextButtonObject, false);
        setImageEnabled(PreviousButtonObject, false);
    }
    if (index + 1 == count) setImageEnabled(NextButtonObject, false);
}

void GameController::NextButton() {
    leaveCurrentHouse();
    const int count = houseCount();
    if (count == 0) return;  // nothing to show; the index keeps naming no house
    index += 1;
    // The index is held at the last house: with 3 houses, a step from 2 gives 3 and comes back to
    // 2.
    if (index > count - 1) {
        index = count - 1;
        setImageEnabled(NextButtonObject, false);
    }
    hideEveryHouseImage();
    showOnSlide(swipeHouse2, index);
    showAsCurrent(index);

    // After the clamp above, this comes down to the index being at least 1. Stepping from 0 to 1
    // slides house 0 away; with a single house the index falls back to 0 and the other branch
    // runs.
    const bool leftBehind = index - 1 >= 0 && index - 1 < count - 1;
    if (leftBehind || (immediateSwipe && index - 1 >= 0)) {
        // Both arrows go off for the slide, and as Swipe checks them, a gesture cannot start
        // another move while they are off.
        setImageEnabled(NextButtonObject, false);
        setImageEnabled(PreviousButtonObject, false);
        showOnSlide(swipeHouse1, index - 1);
        if (houseBaseCanvas) houseBaseCanvas->setEnabled(false);
        if (swipeCanvas) swipeCanvas->setEnabled(true);
        if (Swiper) Swiper->SetTrigger("SwipeRight");
        // The slide canvas stays up for a full slide after the latest move.
        cancel("SwitchCanvas");
        // The name given here is the one cancel uses, so the two strings must stay the same for a
        // new move to replace the pending timer.
        after(kSlideSeconds, [this] { SwitchCanvas(); }, "SwitchCanvas");
        eng::SetActiveSelf(signs.get(), false);
        immediateSwipe = false;
    } else {
        // Only one house: no slide, and no arrow leads anywhere.
        RefreshArrows();
    }
    CheckRainSystemForHouseIndex();
}

void GameController::MoveToLastHouse() {
    const int count = houseCount();
    if (count == 0) return;
    // From the one before the last, a single Next slides in the last house as the last of a
    // run of Nexts would.
    index = std::max(count - 2, 0);
    NextButton();
}

// Mirrors NextButton but has no branch without a slide: whenever there is a house, the slide
// plays, even if the index was already 0.
void GameController::PreviousButton() {
    leaveCurrentHouse();
    const int count = houseCount();
    if (count == 0) return;
    index -= 1;
    if (index < 0) {
        index = 0;
        setImageEnabled(PreviousButtonObject, false);
    }
    // Guards against an index beyond the end of the list: with 3 houses and an index of 5, the
    // step back gives 4 and this brings it to 2.
    index = std::min(index, count - 1);
    hideEveryHouseImage();
    showOnSlide(swipeHouse3, index);
    showAsCurrent(index);

    setImageEnabled(NextButtonObject, false);
    setImageEnabled(PreviousButtonObject, false);
    // The house being left is the one after the new index.
    showOnSlide(swipeHouse1, index + 1);
    if (houseBaseCanvas) houseBaseCanvas->setEnabled(false);
    if (swipeCanvas) swipeCanvas->setEnabled(true);
    if (Swiper) Swiper->SetTrigger("SwipeLeft");
    cancel("SwitchCanvas");
    after(kSlideSeconds, [this] { SwitchCanvas(); }, "SwitchCanvas");
    eng::SetActiveSelf(signs.get(), false);
    immediateSwipe = false;
    CheckRainSystemForHouseIndex();
}

void GameController::MoveToHouse(std::string id) {
    leaveCurrentHouse();
    const int count = houseCount();
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (!panel || count == 0) return;
    // Kept so that the direction of the jump can be told once the index has changed.
    const int previous = index;
    int target = panel->GetHouseIndex(id);
    eng::Log::error("Index of this house " + std::to_string(target));
    // An ID the panel answers with a negative index falls back to the first house.
    if (target < 0) target = 0;
    index = target;

    hideEveryHouseImage();
    // A jump forward fills the same slide picture as NextButton; a jump back, or to the same
    // house, fills the one PreviousButton uses.
    showOnSlide(index > previous ? swipeHouse2 : swipeHouse3, index);
    showAsCurrent(index);

    setImageEnabled(PreviousButtonObject, true);
    if (index + 1 == count) setImageEnabled(NextButtonObject, false);
    if (count == 1) {
        setImageEnabled(NextButtonObject, false);
        setImageEnabled(PreviousButtonObject, false);
    }
    // A jump plays no slide: the slide canvas comes and goes at once.
    if (houseBaseCanvas) houseBaseCanvas->setEnabled(false);
    if (swipeCanvas) swipeCanvas->setEnabled(true);
    SwitchCanvas();
    eng::SetActiveSelf(signs.get(), false);
    CheckRainSystemForHouseIndex();
}

// Works over several frames: the press position is stored when the touch begins and the gesture is
// judged only when it ends. A second finger or an open window makes the frame count for nothing.
void GameController::Swipe() {
    const eng::Input& input = world().input();
    if (input.touchCount() != 1 || IsAnyWindowOpen()) return;
    const eng::Touch& t = input.GetTouch(0);
    if (t.phase == eng::TouchPhase::Began) firstPressPos = t.position;
    if (t.phase != eng::TouchPhase::Ended) return;
    secondPressPos = t.position;
    // Screen positions run downwards; the gesture is read with up as positive y.
    const eng::Vec2 moved = secondPressPos - firstPressPos;
    // Only the direction is kept, not the length. A drag 300 left and 100 up on screen is (-300,
    // -100), flipped to (-300, 100) and normalized to about (-0.95, 0.32), which is a left swipe.
    currentSwipe = eng::Vec2{moved.x, -moved.y}.normalized();
    const float x = currentSwipe.x, y = currentSwipe.y;
    // A swipe is allowed only where the matching arrow is showing, so the limits set by
    // RefreshArrows hold for gestures too.
    const bool nextAvailable = imageOf(NextButtonObject) && imageOf(NextButtonObject)->enabled();
    const bool previousAvailable = imageOf(PreviousButtonObject) && imageOf(PreviousButtonObject)->enabled();
    if (y > 0 && x > -0.5f && x < 0.5f) eng::Log::debug("up swipe");
    if (y < 0 && x > -0.5f && x < 0.5f) eng::Log::debug("down swipe");
    // Dragging left brings in the next house, dragging right the previous one. The bound of 0.8 on
    // y admits drags up to about 53 degrees off the horizontal.
    if (x < 0 && y > -0.8f && y < 0.8f) {
        if (nextAvailable) NextButton();
        eng::Log::debug("left swipe");
    }
    if (x > 0 && y > -0.8f && y < 0.8f) {
        if (previousAvailable) PreviousButton();
        eng::Log::debug("right swipe");
    }
}

void GameController::RemoveHouse(std::string soldHouseID, int32_t soldPrice) {
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (!panel) return;
    temp1 = nullptr;
    // The loop does not stop at a match, so if two houses share the ID, the last one is taken.
    for (const auto& h : panel->activeHouses) {
        auto* record = h ? h->GetComponent<HouseBaseValueHolder>() : nullptr;
        if (record && record->houseID == soldHouseID) temp1 = h;
    }
    if (!temp1) {
        eng::Log::error("RemoveHouse: no house in progress with ID " + soldHouseID);
        return;
    }
    HouseBaseValueHolder* sold = temp1->GetComponent<HouseBaseValueHolder>();
    HouseBaseValueHolder* current = panel->currentHouseBaseValueHolderScript.get();
    // Read before anything is erased; the sold house's own index stands in when no house is
    // current.
    const int32_t currentIndex = current ? current->houseIndex : sold->houseIndex;

    // Shared by both branches below, so the last house and any other show the same sold state.
    auto soldDisplay = [&] {
        if (panel->houseValueText) {
            panel->houseValueText->text = eng::formatN0(soldPrice);
            panel->houseValueText->color = eng::Color::rgb255(91, 182, 55);
        }
        if (panel->houseValueTextText) panel->houseValueTextText->text = "SOLD";
        if (panel->houseSpentText) panel->houseSpentText->text = eng::formatN0(panel->houseSpent);
        setGray(cam, true, 1);
        eng::SetActiveSelf(soldSign.get(), true);
        sold->isSold = true;
        startGrayScale = true;
    };

    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    // The last house leaves the list at once, and no PostRemoval is scheduled because there is no
    // other house to move to. The object itself is not destroyed here, and temp1 still refers to
    // it for soldDisplay.
    if (panel->activeHouses.size() == 1) {
        std::erase_if(panel->activeHouses, [&](const eng::Ref<eng::Object>& h) { return h.get() == temp1.get(); });
        if (panel->TimerText) panel->TimerText->text = "00:00";
        soldDisplay();
        std::string idToPin = panel->houseID;
        // Every r in the ID becomes g, not just the second character: an ID such as 2r17 would
        // become 2g17.
        if (sold->isGoodCondition && idToPin.size() > 1 && idToPin[1] == 'r')
            std::replace(idToPin.begin(), idToPin.end(), 'r', 'g');
        eng::Log::debug("houseIDToPin: " + idToPin);
        if (wallet) wallet->PinLastHouseBought(idToPin, panel->houseID, panel->houseSpent, soldPrice, currentIndex);
    } else {
        // An ID of 2r17 at index 3 gives the key 2r17i3.
        const std::string key = panel->houseID + "i" + std::to_string(currentIndex);
        if (auto* gateway = PlayfabManager::Instance())
            gateway->UpdateUserData(std::nullopt, nullptr, nullptr, PlayfabManager::KeyList{key});
        soldDisplay();
        // The house stays in the list while the sold sign shows, so PostRemoval can still slide
        // away from it.
        after(kSoldShownSeconds, [this] { PostRemoval(); }, "PostRemoval");
    }
    if (wallet) wallet->UpdatePlayerLevel();
}

void GameController::PostRemoval() {
    auto* houses = housesInProgress();
    if (houses && !houses->empty()) {
        immediateSwipe = true;
        // A sold first house has nothing before it, so the view moves on; from any other place it
        // moves back.
        const bool soldIsFirst = temp1 && houses->front().get() == temp1.get();
        if (soldIsFirst) NextButton();
        else PreviousButton();
    }
    if (auto* gray = cam ? cam->GetComponent<eng::GrayscaleEffect>() : nullptr) gray->setEnabled(false);
    eng::SetActiveSelf(soldSign.get(), false);
    eng::SetActiveSelf(rentedSign.get(), false);
    startGrayScale = false;
    // The move above counted positions with the sold house still in the list, so erasing it waits
    // for the next frame.
    nextFrame([this] { RemoveNow(); });
    if (temp1) world().Destroy(temp1.get(), kSoldShownSeconds);
}

void GameController::RemoveNow() {
    if (auto* houses = housesInProgress(); houses && temp1) {
        for (int i = 0; i < static_cast<int>(houses->size()); ++i) {
            if ((*houses)[static_cast<size_t>(i)].get() != temp1.get()) continue;
            houses->erase(houses->begin() + i);
            // Keeps the view on the same house when one before it goes. If house 0 is sold,
            // NextButton has moved to 1; erasing 0 shifts that house to 0 and the index follows. A
            // house erased after the index needs no change.
            if (i < index) index -= 1;
            break;
        }
    }
    // The count has changed, so a house that was in the middle may now be at an end.
    RefreshArrows();
}

}  // namespace game
