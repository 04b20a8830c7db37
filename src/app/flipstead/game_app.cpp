#include "game_app.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>

#include "answer_channel.hpp"
#include "backend/settings.hpp"
#include "platform/purchases/purchase_store.hpp"
#include "backend/sqlite_store.hpp"
#include "engine/automation/command_processor.hpp"
#include "engine/automation/session.hpp"
#include "engine/log.hpp"
#include "engine/ui/event_system.hpp"
#include "game/ui/screen_metrics.hpp"
#include "game/ui/startup_problem.hpp"
#include "platform/analytics/analytics.hpp"
#include "platform/backend/automation_hook.hpp"
#include "platform/backend/embedded_backend.hpp"
#include "platform/backend/http_backend.hpp"
#include "platform/notifications/desktop_notifications.hpp"
#include "platform/notifications/notification_schedule.hpp"
#include "platform/push/push_service.hpp"
#include "platform/sdl/browser.hpp"
#include "platform/sdl/text_measurer.hpp"
#include "platform/secure_store/secure_store.hpp"
#include "platform/share/share_sheet.hpp"
#include "platform/social/social_network.hpp"
#include "platform/web/url_opener.hpp"

namespace flipstead {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::atomic<bool> GameApp::stopRequested_{false};

namespace {
constexpr double kHeadlessFps = 30;
constexpr double kWindowFps = 60;

// The data folder holds e-mail addresses, password hashes and tokens: it and everything the
// game writes are the player's alone, also what an older version left readable by others.
fs::path prepareDataDir(const fs::path& asked) {
    fs::path dir = asked.empty() ? defaultDataDir() : asked;
    if (dir.empty()) throw std::runtime_error("no data folder: set HOME or XDG_DATA_HOME, or pass --data-dir");
    ::umask(077);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) throw std::runtime_error("cannot use the data folder " + dir.string() + ": " + ec.message());
    const auto others = fs::perms::group_all | fs::perms::others_all;
    fs::permissions(dir, others, fs::perm_options::remove, ec);
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        if (!it->is_symlink(ignored)) fs::permissions(it->path(), others, fs::perm_options::remove, ignored);
    }
    return dir;
}

eng::World::Options worldOptions(const LaunchOptions& o, const fs::path& dataDir) {
    eng::World::Options w;
    w.assetsDir = o.assetsDir;
    w.dataDir = dataDir;
    // A window runs on the wall clock; headless runs are virtual so tools can step them.
    w.realClock = !o.headless && !o.controlStdio && o.screenshot.empty();
    // A virtual clock starts at the real date, as a shared server's clock does; the
    // in-process server's clock may be further on (see the constructor).
    w.wallStartUtc = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return w;
}
}  // namespace

GameApp::GameApp(LaunchOptions options) : options_(std::move(options)) {
    const fs::path dataDir = prepareDataDir(options_.dataDir);
    prefs_ = std::make_unique<eng::Prefs>(dataDir / "prefs.json");
    eng::Prefs::setCurrent(prefs_.get());

    const std::uint64_t seed = options_.seed ? *options_.seed : eng::Random::entropySeed();
    random_.seed(seed);
    eng::Random::setCurrent(&random_);
    std::cerr << "flipstead: random seed " << seed << "\n";

    eng::World::Options worldOpts = worldOptions(options_, dataDir);
    auto server = plat::parseHttpUrl(options_.backend);
    // On the virtual clock the in-process server keeps the game's time, so skipped time passes
    // for both alike.
    if (!worldOpts.realClock && !server) {
        serverClock_ = std::make_unique<plat::FollowedServerClock>(dataDir / "server-clock");
        worldOpts.wallStartUtc = serverClock_->startUtc();
    }
    world_ = std::make_unique<eng::World>(worldOpts);
    world_->onFrameEnd([this] {
        prefs_->flush();
        noticeProblems();
    });
    eng::ui::EventSystem::install(*world_);

    std::optional<backend::StorageOpenError> storageError;
    try {
        if (server) {
            server->extraCaFile = options_.backendCaFile;
            backend_ = std::make_unique<plat::HttpBackend>(*server, *world_);
            std::cerr << "flipstead: backend " << options_.backend << "\n";
        } else {
            backend::ServiceSettings settings;
            settings.contentDir = eng::defaultGeneratedDir() / "bundles";
            // The store and this backend share the key the receipts are signed with.
            settings.receiptKey = plat::PurchaseStore::KeyFromFile(dataDir / "store.key");
            backend_ = std::make_unique<plat::EmbeddedBackend>(
                (dataDir / "backend.sqlite").string(), *world_, settings,
                serverClock_ ? serverClock_->reader() : backend::Clock(backend::systemNowMs));
        }
        world_->setServiceRef<plat::BackendClient>(backend_.get());
        installDeviceServices(dataDir);
    } catch (const backend::StorageOpenError& e) {
        storageError = e;
        storageFailed_ = true;
        eng::Log::error(std::string("The game data cannot be opened: ") + e.what() + "; it was left as it is");
    }

    const bool wantWindow = !options_.headless && !options_.controlStdio && options_.screenshot.empty();
    if (wantWindow || (!options_.headless && options_.controlStdio)) {
        if (!plat::frontendFactory())
            throw std::runtime_error("the window is not available in this build; run with --headless or --screenshot FILE");
        std::string error;
        window_ = plat::frontendFactory()(plat::FrontendOptions{true}, error);
        if (!window_) throw std::runtime_error("cannot open the window: " + error);
    }

    // The store page goes to the browser only where the player has a window to come back to.
    world_->setService(std::make_unique<plat::UrlOpener>(window_ ? plat::UrlOpener::Launcher(plat::sdl::OpenInBrowser)
                                                                 : plat::UrlOpener::Launcher{}));
    // Shares are drawn offscreen like screenshots; only a windowed game hands them to the desktop.
    world_->setService(std::make_unique<plat::ShareSheet>(
        [this](const fs::path& file, std::string& error) { return screenshot(file, error); },
        window_ ? plat::ShareSheet::Launcher(plat::ShareOnDesktop) : plat::ShareSheet::Launcher{}));
    if (window_) {
        plat::Frontend::Screen sc = window_->screen();
        world_->setService(std::make_unique<game::ScreenMetrics>(game::ScreenMetrics{sc.width, sc.height, sc.dpi}));
    }
    // Layout sizes labels with the fonts the renderer draws, headless too, so taps land where
    // a player would see the buttons.
    plat::sdl::FontTextMeasurer::install(*world_);

    if (storageError) {
        showStartupProblem("Your game could not be opened",
                           "The game keeps your progress in " + storageError->file() + ", and " +
                               storageError->problem() +
                               ".\n\nNothing was changed in it. Make room on the disk or put the file right, then start "
                               "the game again.",
                           false);
        return;
    }
    world_->loadSceneNow(firstScene(options_.assetsDir, options_.scene));
}

void GameApp::showStartupProblem(const std::string& title, const std::string& text, bool canGoOn) {
    eng::Object* shown = world_->Instantiate(*world_->prefab("StartupProblem"));
    world_->DontDestroyOnLoad(shown);
    if (auto* screen = shown->GetComponent<game::StartupProblem>()) screen->Show(title, text, canGoOn);
}

void GameApp::noticeProblems() {
    if (!prefsChecked_) {
        prefsChecked_ = true;
        if (auto problem = prefs_->problem())
            showStartupProblem("Your settings could not be read", *problem + "\n\nThe game goes on with its first settings.",
                               true);
    }
    noticeCredentialProblem();
    noticeStorageProblem();
}

void GameApp::noticeStorageProblem() {
    if (!backend_) return;
    const auto problem = backend_->takeStorageProblem();
    if (!problem || !storageProblemsShown_.insert(problem->problem).second) return;
    const fs::path file(problem->file);
    showStartupProblem("Your progress cannot be saved",
                       "The game keeps your progress in the file " + file.filename().string() + " in the folder " +
                           file.parent_path().string() + ", and " + problem->problem +
                           ".\n\nWhat was saved before is kept as it was, but what you do now may not be. Make room "
                           "on the disk or put the file right.",
                       true);
}

void GameApp::noticeCredentialProblem() {
    if (credentialsChecked_ || !secureStore_ || !secureStore_->opened()) return;
    credentialsChecked_ = true;
    if (auto problem = secureStore_->problem())
        showStartupProblem("Your saved sign-in could not be read",
                           *problem + "\n\nThis session plays with a new identity that is not kept.", true);
}

void GameApp::installDeviceServices(const fs::path& dataDir) {
    // A shared server checks receipts with the key its operator copied from this file.
    world_->setService(std::make_unique<plat::PurchaseStore>(*world_, plat::PurchaseStore::KeyFromFile(dataDir / "store.key")));
    hook_ = std::make_unique<plat::BackendAutomationHook>(*backend_);
    world_->setServiceRef<eng::automation::BackendHook>(hook_.get());
    secureStore_ = plat::SecureStore::forDesktop(dataDir / "credentials.json");
    world_->setServiceRef<plat::SecureStore>(secureStore_.get());
    analytics_ = std::make_unique<plat::Analytics>(dataDir / "analytics.jsonl");
    world_->setServiceRef<plat::Analytics>(analytics_.get());
    social_ = std::make_unique<plat::SocialNetwork>(*backend_, *world_, dataDir / "social_identity",
                                                    plat::SocialProfile{"Flipstead", "Player", "", ""});
    world_->setServiceRef<plat::SocialNetwork>(social_.get());
    push_ = std::make_unique<plat::PushService>(*backend_, *world_);
    world_->setServiceRef<plat::PushService>(push_.get());
    auto notifications = std::make_unique<plat::NotificationSchedule>(dataDir / "notifications.json");
    notifications->setPresenter(plat::ConnectDesktopNotifications("Flipstead", eng::defaultGeneratedDir() / "art"));
    plat::NotificationSchedule::install(*world_, std::move(notifications));
}

GameApp::~GameApp() {
    // The backend posts its replies into the world: it stops first, and nothing reaches it
    // from the objects' last calls.
    if (world_) {
        world_->setServiceRef<plat::PushService>(nullptr);
        world_->setServiceRef<plat::SocialNetwork>(nullptr);
        world_->setServiceRef<eng::automation::BackendHook>(nullptr);
        world_->setServiceRef<plat::BackendClient>(nullptr);
    }
    push_.reset();
    social_.reset();
    hook_.reset();
    backend_.reset();
    world_.reset();
    window_.reset();
    offscreen_.reset();
    prefs_->flush();
    eng::Prefs::setCurrent(nullptr);
    eng::Random::setCurrent(nullptr);
}

void GameApp::requestStop() { stopRequested_ = true; }

// ---- Host ----

// Frames that commands run: under control the tool decides when the session ends, so a
// closed window or a trip to the background is left to its commands.
void GameApp::frame(double dt) {
    if (window_) window_->pump(*world_);
    // The server reads the time the frame runs at.
    if (serverClock_) serverClock_->follow(world_->clock().wallUtc() + dt);
    world_->frame(dt);
    if (window_) window_->present(*world_);
}

void GameApp::pause() {
    world_->pause();
    prefs_->flush();
}

void GameApp::resume(double awaySeconds) {
    // Before the game hears of it, so what it asks the server on coming back is already late.
    if (serverClock_ && world_->paused()) serverClock_->follow(world_->clock().wallUtc() + std::max(0.0, awaySeconds));
    world_->resume(awaySeconds);
}

void GameApp::quit() {
    if (quitDone_) return;
    quitDone_ = true;
    world_->quit();
    prefs_->flush();
}

bool GameApp::screenshot(const fs::path& file, std::string& error) {
    if (window_) return window_->screenshot(*world_, file, error);
    if (!offscreen_) {
        if (!plat::frontendFactory()) {
            error = "not available";
            return false;
        }
        offscreen_ = plat::frontendFactory()(plat::FrontendOptions{false}, error);
        if (!offscreen_) return false;
    }
    return offscreen_->screenshot(*world_, file, error);
}

// ---- run modes ----

int GameApp::run() {
    int code = 0;
    if (options_.controlStdio) code = runControl();
    else if (!options_.screenshot.empty()) code = runScreenshot();
    else if (options_.headless) code = runHeadless();
    else code = runWindow();
    // The message was the whole run: the game itself never started.
    return storageFailed_ && code == 0 ? 1 : code;
}

int GameApp::runControl() {
    AnswerChannel answers;
    eng::automation::CommandProcessor processor(*this);
    eng::automation::runSession(processor, std::cin, [&](std::string_view line) {
        // A reader that has gone ends the session as the end of input does.
        if (!answers.writeLine(line)) processor.finish();
    });
    return 0;
}

int GameApp::runScreenshot() {
    // At least one frame, so every component has started before the picture.
    auto frames = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(options_.screenshotAfter * kHeadlessFps - 1e-9)));
    for (int64_t i = 0; i < frames && !stopRequested_; ++i) {
        world_->awaitOutstandingWork(1.0 / kHeadlessFps);
        frame(1.0 / kHeadlessFps);
    }
    std::string error;
    bool ok = screenshot(options_.screenshot, error);
    if (!ok) std::cerr << "flipstead: screenshot: " << error << "\n";
    quit();
    return ok ? 0 : 1;
}

int GameApp::runHeadless() {
    // Nobody steps the clock: it goes at the pace of real time, a frame every 1/30 s.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kHeadlessFps));
    auto next = Clock::now();
    while (!stopRequested_) {
        frame(1.0 / kHeadlessFps);
        next += period;
        auto now = Clock::now();
        if (next < now) next = now;  // behind: do not run frames in a burst
        std::this_thread::sleep_until(next);
    }
    quit();
    return 0;
}

int GameApp::runWindow() {
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kWindowFps));
    auto last = Clock::now();
    while (!stopRequested_) {
        plat::Frontend::Pumped ev = window_->pump(*world_);
        if (ev.quit) break;
        if (ev.background) {
            pause();
            auto away = Clock::now();
            // Nothing runs in the background; the window is only watched for coming back.
            while (!stopRequested_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                plat::Frontend::Pumped back = window_->pump(*world_);
                if (back.quit) {
                    stopRequested_ = true;
                    break;
                }
                if (back.foreground) break;
            }
            if (stopRequested_) break;
            resume(std::chrono::duration<double>(Clock::now() - away).count());
            last = Clock::now();
            continue;
        }
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        world_->frame(dt);
        window_->present(*world_);
        std::this_thread::sleep_until(now + period);
    }
    quit();
    return 0;
}

}  // namespace flipstead
