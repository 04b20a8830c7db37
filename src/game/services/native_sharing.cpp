/*
 * Shares a screenshot in two steps: Share sets isProcessing and posts the work, then shareScreen
 * clears the flag, writes the picture and opens the share sheet. Presses between the two steps are
 * ignored.
 */
#include "game/services/native_sharing.hpp"

#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/world.hpp"
#include "platform/share/share_sheet.hpp"

namespace game {

void NativeSharing::Share() {
    if (isProcessing) return;
    isProcessing = true;
    // The next frame starts once this one is fully drawn.
    eng::Ref<NativeSharing> self(this);
    world().post([self] {
        if (self) self->shareScreen();
    });
}

void NativeSharing::shareScreen() {
    // Cleared before anything can fail, so every early return below leaves the button usable.
    isProcessing = false;
    const auto& dataDir = world().options().dataDir;
    if (dataDir.empty()) {
        eng::Log::error("Share failed: no data folder to write the picture to");
        return;
    }
    const auto file = dataDir / kShareFile;
    plat::ShareSheet& sheet = plat::ShareSheet::of(world());
    std::string error;
    // The sheet gets a file path, so the picture has to be written before it opens.
    if (!sheet.grabScreen(file, error)) {
        eng::Log::error("Share failed: " + error);
        return;
    }
    sheet.share({file, subject, ShareMessage});
}

void NativeSharing::describe(eng::Describe<NativeSharing>& d) {
    d.field("subject", &NativeSharing::subject);
    d.field("ShareMessage", &NativeSharing::ShareMessage);
    d.field("isProcessing", &NativeSharing::isProcessing);
    d.method("Share", &NativeSharing::Share);
}

ENG_COMPONENT(NativeSharing);

}  // namespace game
