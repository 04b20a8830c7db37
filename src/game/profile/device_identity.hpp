#pragma once
// The device's identity for the device sign-in. Anyone holding the identifier signs in as
// this player, so it is kept in the credential store like a password.
#include <string>

namespace plat {
class SecureStore;
}

namespace game {

// The identifier kept under "DeviceId", made on first use. Without a store it lasts the run.
std::string DeviceUniqueIdentifier(plat::SecureStore* store);
std::string DeviceModel();
std::string OperatingSystem();

}  // namespace game
