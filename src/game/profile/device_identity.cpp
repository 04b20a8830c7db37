#include "game/profile/device_identity.hpp"

#include <sys/utsname.h>

#include "engine/guid.hpp"
#include "platform/secure_store/secure_store.hpp"

namespace game {

std::string DeviceUniqueIdentifier(plat::SecureStore* store) {
    static const std::string runOnly = eng::GenerateUniqueId();
    if (!store) return runOnly;
    if (auto id = store->get("DeviceId"); id && !id->empty()) return *id;
    const std::string fresh = eng::GenerateUniqueId();
    // A keyring slow to unlock must not lose the player's account to a new id: a kept id wins.
    store->setUnlessStored("DeviceId", fresh);
    return fresh;
}

std::string DeviceModel() {
    utsname u{};
    if (::uname(&u) != 0) return "Desktop";
    return std::string("Desktop ") + u.machine;
}

std::string OperatingSystem() {
    utsname u{};
    if (::uname(&u) != 0) return "Unknown";
    return std::string(u.sysname) + " " + u.release;
}

}  // namespace game
