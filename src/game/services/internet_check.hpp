#pragma once
// The connectivity probe that guards sign-in and loading: a GET of a settings address, made
// on a worker so the game keeps drawing while it waits. The answer comes on the main thread
// in a later frame, as every service of the device answers. An empty address means this
// build has nothing to probe (the embedded backend plays offline), so it counts as connected.
#include <functional>
#include <memory>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace plat {
class WorkerPool;
}

namespace game {

class InternetCheck : public eng::Component {
public:
    static constexpr double kTimeoutSeconds = 5;
    static constexpr std::size_t kReadLimit = 80;

    // The probe of the running scene, set when it wakes.
    static InternetCheck* Instance();

    std::string addressToPing;
    eng::Ref<eng::Object> NoInternetPopup;

    // Probes again on every call. Connected: a reply status of 200 to 298. Otherwise logs and
    // shows the popup before answering false. `answered` (may be empty) runs in a later frame,
    // unless the probe is destroyed first.
    void CheckInternetConnection(std::function<void(bool connected)> answered);
    // The same with nobody waiting for the answer (the popup still tells the player).
    void CheckInternetConnection();
    void EnableNoInternetConnectionPopup();

    // What the guarded screens do: `then` runs once the running scene's probe has found a
    // connection, and at once in a scene with no probe (nothing to probe there).
    static void WhenConnected(std::function<void()> then);

    InternetCheck();
    ~InternetCheck() override;
    void Awake() override;
    void OnDestroy() override;
    static void describe(eng::Describe<InternetCheck>& d);

private:
    void probed(bool connected, const std::function<void(bool)>& answered);

    std::unique_ptr<plat::WorkerPool> worker_;  // made on the first probe of an address
};

}  // namespace game
