#pragma once
// What the gateway needs of the social-network SDK. The game's own SDK layer
// (plat::SocialNetwork) stands behind it; tests put a scripted one in its place to reach
// answers the layer does not give by itself, such as a cancelled sign-in.
#include <functional>
#include <string>
#include <vector>

#include "platform/social/social_network.hpp"

namespace game {

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual void Init(std::function<void()> onReady) = 0;
    virtual void LogInWithReadPermissions(std::vector<std::string> permissions,
                                          std::function<void(const plat::SocialLoginResult&)> done) = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual std::string CurrentAccessToken() const = 0;
    virtual void Graph(std::string path, std::function<void(const plat::GraphResult&)> done) = 0;
};

class PlatformSocialSdk final : public SocialSdk {
public:
    explicit PlatformSocialSdk(plat::SocialNetwork& network) : network_(network) {}
    void Init(std::function<void()> onReady) override { network_.init(std::move(onReady)); }
    void LogInWithReadPermissions(std::vector<std::string> permissions,
                                  std::function<void(const plat::SocialLoginResult&)> done) override {
        network_.logInWithReadPermissions(std::move(permissions), std::move(done));
    }
    bool IsLoggedIn() const override { return network_.isLoggedIn(); }
    std::string CurrentAccessToken() const override { return network_.accessToken(); }
    void Graph(std::string path, std::function<void(const plat::GraphResult&)> done) override {
        network_.graph(std::move(path), std::move(done));
    }

private:
    plat::SocialNetwork& network_;
};

}  // namespace game
