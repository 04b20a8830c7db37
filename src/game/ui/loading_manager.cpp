/*
 * Moves the loading bar toward a ceiling read from BundlesManager on each Update while
 * beginLoading is set, and loads the game scene once the bar is full. BeginLoading starts the
 * player data load behind a connection check. ShowLoadFailed and RetryLoading handle a stopped
 * load: the retry resumes a stopped bundle list or else goes back to BeginLoading. Other code
 * reaches the manager through the shared instance, which Awake sets and OnDestroy clears.
 */
#include "game/ui/loading_manager.hpp"

#include <algorithm>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/time.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/profile/player_fetch_data.hpp"
#include "game/services/bundles_manager.hpp"
#include "game/services/internet_check.hpp"

namespace game {
namespace {

eng::Ref<LoadingManager> instance;

// The bar's width in its own units, which its label shares (they have one parent).
float barWidth(const eng::Image& bar) {
    // The rectangle is in world units, so dividing by the scale gives local ones: 300 wide at
    // scale 0.5 is 600. A scale of 0 gives width 0, and the label then stays where it is.
    const float scale = eng::ui::worldScale(bar.object());
    return scale > 0 ? eng::ui::worldRect(bar.object()).w / scale : 0;
}

}  // namespace

LoadingManager* LoadingManager::Instance() { return instance.get(); }

void LoadingManager::Awake() { instance = eng::Ref<LoadingManager>(this); }

void LoadingManager::OnDestroy() {
    // If a newer manager has already taken the instance, the older one must not clear it as it
    // goes.
    if (instance.get() == this) instance.reset();
}

void LoadingManager::BeginLoading() {
    // The callback captures nothing and looks up PlayerFetchData when it runs, so it does not need
    // this object to be alive.
    InternetCheck::WhenConnected([] {
        if (PlayerFetchData* load = PlayerFetchData::Instance()) load->FetchData();
        else eng::Log::error("BeginLoading: no PlayerFetchData to load the player data");
    });
}

void LoadingManager::LoginCanvasImmediateDeactivateDelayed() {
    after(kCanvasSwitchDelay, [this] {
        if (loginCanvas) loginCanvas->SetActive(false);
        if (loadingCanvas) loadingCanvas->SetActive(true);
    });
}

void LoadingManager::LoadScene(const std::string& name) { world().LoadScene(name); }

// The name is taken by value because the loop reads it after each suspension, when a caller's
// string could be gone.
eng::Routine LoadingManager::LoadLevel(std::string levelName) {
    eng::World& w = world();
    w.LoadScene(levelName);
    // The engine builds a scene whole at the end of the frame, so until then none of it is in.
    const float progress = 0;
    if (loadingFiller) loadingFiller->SetFillAmount(progress);
    eng::Log::debug("Progress " + eng::formatPlain(progress));
    while (w.sceneName() != levelName) co_await nextFrame();
}

void LoadingManager::Update() {
    if (!beginLoading) return;
    const float dt = eng::Time::deltaTime();
    eng::Image& bar = *loadingFiller;
    const BundlesManager* bundles = BundlesManager::Instance();
    const float ceiling = bundles ? bundles->progressAdditions : 0;
    // Never past the bundles that are here: a long frame would otherwise open the game
    // before its pictures arrived.
    const float before = bar.fillAmount;
    // An unhindered bar fills in progressBarSpeed seconds. At 0.2 with a step of 0.1 and a ceiling
    // of 25 it stops at 0.25. The inner max keeps the bar from moving back when the ceiling lies
    // below it.
    bar.SetFillAmount(std::min(before + dt / progressBarSpeed, std::max(before, ceiling / 100)));
    percentage = bar.fillAmount * 100;
    if (loadingPercentage) {
        loadingPercentage->text = eng::formatF0(percentage) + "%";
        // Only the change is added, so the label travels with the bar's edge: on a 600 wide bar,
        // going from 0.2 to 0.25 moves it 30.
        loadingPercentage->object().localPosition.x += barWidth(bar) * (bar.fillAmount - before);
    }
    // Having caught up with the ceiling, the bar rests until beginLoading is set again.
    if (percentage >= ceiling) beginLoading = false;
    if (bar.fillAmount >= 1) {
        beginLoading = false;
        LoadScene(kGameScene);
    }
}

void LoadingManager::ShowLoadFailed() {
    if (loadFailedPopup) loadFailedPopup->SetActive(true);
    else eng::Log::error("Loading stopped and the scene has no message to offer a retry");
}

void LoadingManager::RetryLoading() {
    if (loadFailedPopup) loadFailedPopup->SetActive(false);
    // Checked first, because a stopped list can go on without fetching the player data again.
    if (BundlesManager* bundles = BundlesManager::Instance(); bundles && bundles->IsListStopped()) {
        bundles->RetryStoppedList();
        return;
    }
    BeginLoading();
}

void LoadingManager::describe(eng::Describe<LoadingManager>& d) {
    d.field("beginLoading", &LoadingManager::beginLoading);
    d.field("loginCanvas", &LoadingManager::loginCanvas);
    d.field("loadingCanvas", &LoadingManager::loadingCanvas);
    d.field("loadingFiller", &LoadingManager::loadingFiller);
    d.field("loadingPercentage", &LoadingManager::loadingPercentage);
    d.field("percentage", &LoadingManager::percentage);
    d.field("progressBarSpeed", &LoadingManager::progressBarSpeed);
    d.field("loadFailedPopup", &LoadingManager::loadFailedPopup);
    d.method("BeginLoading", &LoadingManager::BeginLoading);
    d.method("LoginCanvasImmediateDeactivateDelayed", &LoadingManager::LoginCanvasImmediateDeactivateDelayed);
    d.method("LoadScene", &LoadingManager::LoadScene);
    d.method("ShowLoadFailed", &LoadingManager::ShowLoadFailed);
    d.method("RetryLoading", &LoadingManager::RetryLoading);
}

void LoadingBar::describe(eng::Describe<LoadingBar>& d) {
    d.field("bar", &LoadingBar::bar);
    d.field("percentage", &LoadingBar::percentage);
}

ENG_COMPONENT(LoadingManager);
ENG_COMPONENT(LoadingBar);

}  // namespace game
