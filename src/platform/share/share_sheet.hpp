#pragma once
// Sharing a picture of the game. A desktop has no share sheet: the file goes to whatever the
// desktop opens such files with, and its path to the clipboard so it can be pasted anywhere.
// Every share is kept, for tests and the automation interface. Main thread only.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace plat {

class ShareSheet {
public:
    struct Shared {
        std::filesystem::path file;
        std::string subject;
        std::string text;
    };
    // Writes what the screen shows as a PNG; false with the reason when it cannot.
    using Grab = std::function<bool(const std::filesystem::path& file, std::string& error)>;
    // Hands a share to the desktop; false when nothing could take it.
    using Launcher = std::function<bool(const Shared& share)>;

    explicit ShareSheet(Grab grab = {}, Launcher launcher = {})
        : grab_(std::move(grab)), launcher_(std::move(launcher)) {}

    // The world's sheet; one with no screen to grab when none was installed.
    static ShareSheet& of(eng::World& world);

    bool grabScreen(const std::filesystem::path& file, std::string& error);
    void share(Shared share);
    const std::vector<Shared>& shared() const { return shared_; }

private:
    Grab grab_;
    Launcher launcher_;
    std::vector<Shared> shared_;
};

// The desktop's way: the file opened with its default program, its path on the clipboard.
bool ShareOnDesktop(const ShareSheet::Shared& share);

}  // namespace plat
