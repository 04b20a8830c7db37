#pragma once
// The loading screen of the first scene: after sign-in it starts the player data load, then
// its bar moves forward as the house picture bundles arrive, and the game scene loads when
// the bar is full. When loading cannot go on it shows a message with a way to try again.
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace eng {
struct Image;
struct Text;
}  // namespace eng

namespace game {

class LoadingManager : public eng::Component {
public:
    static constexpr const char* kGameScene = "Gameplay";
    static constexpr double kCanvasSwitchDelay = 0.5;

    // The loading screen of the running first scene, set when it wakes.
    static LoadingManager* Instance();

    bool beginLoading = false;
    eng::Ref<eng::Object> loginCanvas;
    eng::Ref<eng::Object> loadingCanvas;
    eng::Ref<eng::Image> loadingFiller;
    eng::Ref<eng::Text> loadingPercentage;
    float percentage = 0;
    float progressBarSpeed = 3;
    // The message that the game could not be loaded, with its button bound to RetryLoading.
    eng::Ref<eng::Object> loadFailedPopup;

    // After a sign-in: the connectivity probe, then the player data load.
    void BeginLoading();
    // In half a second the loading screen replaces the sign-in screens.
    void LoginCanvasImmediateDeactivateDelayed();
    void LoadScene(const std::string& name);
    // Starts loading the scene and follows its progress on the bar until it is loaded.
    eng::Routine LoadLevel(std::string levelName);

    // Loading stopped (the player data could not be read, or a picture's address could not
    // be had): the message with its retry button.
    void ShowLoadFailed();
    // Hides the message and takes up loading where it stopped.
    void RetryLoading();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static void describe(eng::Describe<LoadingManager>& d);
};

// The references of a progress bar: its filled image and its percentage label.
class LoadingBar : public eng::Component {
public:
    eng::Ref<eng::Image> bar;
    eng::Ref<eng::Text> percentage;

    static void describe(eng::Describe<LoadingBar>& d);
};

}  // namespace game
