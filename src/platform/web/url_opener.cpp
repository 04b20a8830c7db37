/*
 * Records each address before handing it to the launcher, so opened() lists it even when there is
 * no launcher or the launcher refuses it.
 */
#include "platform/web/url_opener.hpp"

#include <memory>

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace plat {

UrlOpener& UrlOpener::of(eng::World& world) {
    if (auto* opener = world.service<UrlOpener>()) return *opener;
    return world.setService(std::make_unique<UrlOpener>());
}

void UrlOpener::open(const std::string& url) {
    opened_.push_back(url);
    eng::Log::info("Opening " + url);
    if (launcher_ && !launcher_(url)) eng::Log::error("Could not open " + url);
}

}  // namespace plat
