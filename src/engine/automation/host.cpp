/*
 * Forwards the host's calls to a world and flushes the settings store on pause and quit.
 */
#include "engine/automation/host.hpp"

#include "engine/prefs.hpp"
#include "engine/world.hpp"

namespace eng::automation {

Prefs& WorldHost::prefs() { return prefs_ ? *prefs_ : Prefs::current(); }

void WorldHost::frame(double dt) { world_.frame(dt); }

void WorldHost::pause() {
    world_.pause();
    // Flushed after the world has paused, so settings changed during the pause are included.
    prefs().flush();
}

void WorldHost::resume(double awaySeconds) { world_.resume(awaySeconds); }

void WorldHost::quit() {
    world_.quit();
    prefs().flush();
}

bool WorldHost::screenshot(const std::filesystem::path&, std::string& error) {
    error = "not available";
    return false;
}

}  // namespace eng::automation
