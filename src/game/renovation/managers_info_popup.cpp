/*
 * Fills one shared popup with the title and text picked by a short manager key, shows it, and
 * shortly afterwards hides the highlights around the info buttons.
 */
#include "game/renovation/managers_info_popup.hpp"

#include "engine/ui/text.hpp"

namespace game {

namespace {
struct Info {
    const char *key, *title, *body;
};
constexpr Info kInfos[] = {
    {"pm", "Project Manager", "Recognizes queue to complete projects on a time constraint first to maximize profits."},
    {"gc", "General Contractor", "Manages and speeds up your crew."},
    {"la", "Landscape Architect", "Speeds up and reduces costs of curb appeal."},
    {"a", "Architect", "Reduces costs of upgrades and speeds up interior projects."},
};
}  // namespace

void ManagersInfoPopup::OpenPopup(std::string _managerType) {
    // Keys are compared exactly: "pm" finds the first entry, "PM" finds none. Without a match the
    // popup still opens.
    for (const Info& i : kInfos) {
        if (_managerType != i.key) continue;
        if (titleText) titleText->text = i.title;
        if (bodyText) bodyText->text = i.body;
    }
    object().SetActive(true);
    // The highlights go off whatever the key was, 0.2 after the popup is activated.
    after(0.2, [this] {
        for (auto& h : managersHighlights) eng::SetActiveSelf(h.get(), false);
    });
}

void ManagersInfoPopup::describe(eng::Describe<ManagersInfoPopup>& d) {
    d.field("titleText", &ManagersInfoPopup::titleText);
    d.field("bodyText", &ManagersInfoPopup::bodyText);
    d.field("managersHighlights", &ManagersInfoPopup::managersHighlights);
    d.method("OpenPopup", &ManagersInfoPopup::OpenPopup);
}

ENG_COMPONENT(ManagersInfoPopup);

}  // namespace game
