#pragma once
#include <atomic>
#include <memory>
#include <set>
#include <string>

#include "engine/automation/host.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"
#include "launch_options.hpp"
#include "platform/frontend/frontend.hpp"

namespace plat {
class BackendClient;
class FollowedServerClock;
class BackendAutomationHook;
class SecureStore;
class Analytics;
class SocialNetwork;
class PushService;
}

namespace flipstead {

// The running game: the world with its settings store, random numbers, backend and first
// scene, run in the mode the command line chose.
class GameApp final : public eng::automation::Host {
public:
    // Throws std::runtime_error (or eng::SceneError) when the game cannot start.
    explicit GameApp(LaunchOptions options);
    ~GameApp() override;

    // Runs until the player, the controlling tool or a signal ends it; the exit code.
    int run();
    // Asks the running loop to stop at the next frame (from a signal handler).
    static void requestStop();

    // Host: a frame as this app runs it, and its lifecycle.
    eng::World& world() override { return *world_; }
    void frame(double dt) override;
    void pause() override;
    void resume(double awaySeconds) override;
    void quit() override;
    bool screenshot(const std::filesystem::path& file, std::string& error) override;

private:
    int runWindow();
    int runHeadless();
    int runScreenshot();
    int runControl();
    // The device's services the game finds in the world: credentials, analytics, the social
    // network, push, and the automation's way to the backend.
    void installDeviceServices(const std::filesystem::path& dataDir);
    // Over whatever is on screen; `canGoOn` lets the player close it and play.
    void showStartupProblem(const std::string& title, const std::string& text, bool canGoOn);
    // At the end of each frame: tells the player of a settings file or a saved sign-in that
    // could not be read, and of the game data failing on the disk while playing.
    void noticeProblems();
    void noticeCredentialProblem();
    void noticeStorageProblem();

    LaunchOptions options_;
    std::unique_ptr<eng::Prefs> prefs_;
    eng::Random random_;
    std::unique_ptr<eng::World> world_;
    std::unique_ptr<plat::FollowedServerClock> serverClock_;  // on the virtual clock; outlives the backend
    std::unique_ptr<plat::BackendClient> backend_;
    std::unique_ptr<plat::BackendAutomationHook> hook_;
    std::unique_ptr<plat::SecureStore> secureStore_;
    std::unique_ptr<plat::Analytics> analytics_;
    std::unique_ptr<plat::SocialNetwork> social_;
    std::unique_ptr<plat::PushService> push_;
    std::unique_ptr<plat::Frontend> window_;     // the window, when there is one
    std::unique_ptr<plat::Frontend> offscreen_;  // made for the first headless screenshot
    bool quitDone_ = false;
    bool storageFailed_ = false;  // the game data could not be opened: nothing but the message runs
    bool credentialsChecked_ = false;
    bool prefsChecked_ = false;
    std::set<std::string> storageProblemsShown_;  // each said once, not at every failed save
    static std::atomic<bool> stopRequested_;
};

}  // namespace flipstead
