#pragma once
#include <filesystem>
#include <string>

namespace eng {
class World;
class Prefs;
}  // namespace eng

namespace eng::automation {

// What the command processor needs from the running app beyond the World: a frame as the
// app runs it (input, frame, drawing), the app's own pause and quit (which save settings),
// and rendering to a file.
class Host {
public:
    virtual ~Host() = default;
    virtual World& world() = 0;
    virtual void frame(double dt) = 0;
    virtual void pause() = 0;
    virtual void resume(double awaySeconds) = 0;
    // Saves what the app saves on exit. Called once.
    virtual void quit() = 0;
    // Renders the current frame to a PNG; false with the reason when it cannot.
    virtual bool screenshot(const std::filesystem::path& file, std::string& error) = 0;
};

// A World with its settings store and nothing drawn: headless runs and tests.
class WorldHost : public Host {
public:
    // prefs null: the current store (Prefs::current()) at the time of each save.
    explicit WorldHost(World& w, Prefs* prefs = nullptr) : world_(w), prefs_(prefs) {}

    World& world() override { return world_; }
    void frame(double dt) override;
    void pause() override;
    void resume(double awaySeconds) override;
    void quit() override;
    bool screenshot(const std::filesystem::path& file, std::string& error) override;

protected:
    Prefs& prefs();

private:
    World& world_;
    Prefs* prefs_;
};

}  // namespace eng::automation
