#pragma once
// The desktop's secret service (a keyring such as the one of the user's session), reached over
// the session bus. Each value is one item of the default collection, found by its key and by the
// data folder it belongs to, so two data folders never share a password or a device id.
#include <memory>
#include <string>

#include "platform/secure_store/secret_backend.hpp"

namespace plat {

// The service for the data folder `scope`, or nothing when there is no session bus or no
// secret service running on it. Never starts a bus or a service of its own.
std::unique_ptr<SecretBackend> ConnectSecretService(const std::string& scope);

}  // namespace plat
