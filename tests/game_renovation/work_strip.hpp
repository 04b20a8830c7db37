/*
 * Wires in code what HUDManager and its icons would otherwise get from a loaded scene. The icon
 * template is completed first and then handed to the strip, together with the pictures the strip
 * puts on icons of each kind. Callers get the HUDManager back and drive it through its own
 * methods.
 */
#pragma once
// The work strip as the scene has it: a horizontal strip, and a hidden icon template with its
// enter / exit animator, timer label, pictures and looks.
#include <filesystem>

#include "engine/anim/animator.hpp"
#include "engine/install_paths.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/renovation/wroker_manager_hud.hpp"

namespace renovation_test {

// `assets` is the test world's own asset folder, if it has one: the icon's animator is copied
// into it.
inline game::HUDManager* makeWorkStrip(eng::World& w, eng::Object* canvas, const std::filesystem::path& assets = {}) {
    // With an empty path nothing is copied. Otherwise assets/animators must already exist, since
    // copy_file makes no directories; overwriting lets a folder be used again. The copy comes
    // before the animator is bound below.
    if (!assets.empty())
        std::filesystem::copy_file(eng::defaultAssetsDir() / "animators" / "hud_icon.json",
                                   assets / "animators" / "hud_icon.json",
                                   std::filesystem::copy_options::overwrite_existing);
    eng::Object* t = w.createObject("IconTemplate", canvas);
    t->SetActive(false);
    auto* anim = t->AddComponent<eng::Animator>();
    anim->controller = "hud_icon";
    // Called after the controller name is set, so that the binding is made with that controller.
    anim->Rebind();
    auto* icon = t->AddComponent<game::WrokerManagerHUD>();
    icon->button = t->AddComponent<eng::Button>();
    eng::Object* working = w.createObject("Working", t);
    // Picture and timer hang under this object, so switching off this one active element hides
    // them together when the job is done.
    icon->activeElements.push_back(working);
    icon->WorkerManagerSprite = w.createObject("Picture", working)->AddComponent<eng::Image>();
    icon->timerBackground = w.createObject("TimerBG", working);
    // As a child of the background, the label disappears with it while the icon is suspended.
    icon->timerText = w.createObject("Timer", icon->timerBackground.get())->AddComponent<eng::Text>();
    eng::Object* grey = w.createObject("Suspended", t);
    grey->SetActive(false);
    icon->SuspendedWrokerManagerSprite = grey->AddComponent<eng::Image>();
    eng::Object* mark = w.createObject("PauseMark", t);
    mark->SetActive(false);
    // The order matters: the tests read index 0 as the pause mark and index 1 as the grey picture,
    // which stays hidden when the icon has none.
    icon->suspendedElement = {mark, grey};
    eng::Object* done = w.createObject("Done", t);
    done->SetActive(false);
    icon->doneElements.push_back(done);

    eng::Object* s = w.createObject("HUD", canvas);
    s->AddComponent<eng::HorizontalLayoutGroup>();
    auto* strip = s->AddComponent<game::HUDManager>();
    strip->HUDWorkerManagerTemplate = t;
    // The tests compare these names with the sprites on the icons. The handyman, the managers and
    // the personal icon have no grey counterpart here.
    strip->handymanSprite = eng::Picture("hud_handyman");
    strip->paintingCrewSprite = eng::Picture("hud_paint");
    strip->greyPaintingCrewSprite = eng::Picture("hud_paint_grey");
    strip->floorLayersSprite = eng::Picture("hud_floor");
    strip->greyFloorLayersSprite = eng::Picture("hud_floor_grey");
    strip->bathroomSpecialistSprite = eng::Picture("hud_bath");
    strip->greyBathroomSprite = eng::Picture("hud_bath_grey");
    strip->kitchenSepcialistSprite = eng::Picture("hud_kitchen");
    strip->greyKitchenSprite = eng::Picture("hud_kitchen_grey");
    strip->roofersSprite = eng::Picture("hud_roof");
    strip->greyRoofersSprite = eng::Picture("hud_roof_grey");
    strip->landscraperSprite = eng::Picture("hud_curb");
    strip->greyLandscraperSprite = eng::Picture("hud_curb_grey");
    strip->pmSprite = eng::Picture("hud_pm");
    strip->gcSprite = eng::Picture("hud_gc");
    strip->archSprite = eng::Picture("hud_arch");
    strip->landArchSprite = eng::Picture("hud_landarch");
    strip->personalSprite = eng::Picture("hud_personal");
    return strip;
}

}  // namespace renovation_test
