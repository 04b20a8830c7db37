#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/main_thread.hpp"
#include "platform/backend/backend_client.hpp"

namespace plat {

// Who a new local identity is, the first time this device signs in.
struct SocialProfile {
    std::string firstName;
    std::string lastName;
    std::string email;
    std::string pictureUrl;
};

struct SocialLoginResult {
    bool cancelled = false;
    std::string error;  // empty on success
    std::string accessToken;
    std::string userId;
    std::vector<std::string> grantedPermissions;
};

struct GraphResult {
    bool cancelled = false;
    std::string error;  // empty on success
    Json data;
};

// The social-network SDK of this desktop game: the device holds a secret that signs in
// its own identity of the backend's directory (made on first use); sign-in hands out an
// access token, and graph queries go to the directory through the backend client.
// Every answer arrives on the main thread in a later frame.
class SocialNetwork {
public:
    SocialNetwork(BackendClient& backend, eng::MainThreadQueue& queue, std::filesystem::path identityFile,
                  SocialProfile newIdentity);
    ~SocialNetwork();
    SocialNetwork(const SocialNetwork&) = delete;
    SocialNetwork& operator=(const SocialNetwork&) = delete;

    void init(std::function<void()> onReady);
    bool isInitialized() const { return initialized_; }

    void logInWithReadPermissions(std::vector<std::string> permissions,
                                  std::function<void(const SocialLoginResult&)> done);
    bool isLoggedIn() const { return !accessToken_.empty(); }
    const std::string& accessToken() const { return accessToken_; }
    const std::string& userId() const { return userId_; }
    void logOut();

    void graph(std::string path, std::function<void(const GraphResult&)> done);

private:
    // The device's identity secret, made and kept (owner-only file) on first use.
    std::string identityKey();

    BackendClient& backend_;
    eng::MainThreadQueue& queue_;
    std::filesystem::path identityFile_;
    SocialProfile newIdentity_;
    bool initialized_ = false;
    std::string accessToken_;
    std::string userId_;
    std::shared_ptr<SocialNetwork*> self_;  // cleared on destruction; replies check it
};

}  // namespace plat
