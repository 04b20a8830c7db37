#pragma once
// Opening a web address outside the game (the store page). Every address asked for is kept,
// for tests and the automation interface; where the game has a window it also goes to the
// desktop's browser.
#include <functional>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace plat {

class UrlOpener {
public:
    // Hands the address on; false when nothing could take it.
    using Launcher = std::function<bool(const std::string& url)>;

    explicit UrlOpener(Launcher launcher = {}) : launcher_(std::move(launcher)) {}

    // The world's opener; one that only keeps the addresses when none was installed.
    static UrlOpener& of(eng::World& world);

    void open(const std::string& url);
    const std::vector<std::string>& opened() const { return opened_; }

private:
    Launcher launcher_;
    std::vector<std::string> opened_;
};

}  // namespace plat
