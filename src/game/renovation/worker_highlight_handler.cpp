/*
 * Points the player at one worker card. HighLightWorker opens the workers tab, lights the
 * highlight of the requested worker and, for some cards, scrolls the list after a delay; disabling
 * the component clears it all again.
 */
#include "game/renovation/worker_highlight_handler.hpp"

#include "engine/ui/scroll_rect.hpp"

namespace game {

void WorkerHighlightHandler::HighLightWorker(Workers _w) {
    localW = _w;
    SwitchToWorkersTab();
    // Must come before the new highlight is switched on, so that at most one stays lit.
    DisableAllHighLights();
    // The enum value is the index, so highlights has to be filled in the order of Workers. A value
    // past the end of the list lights nothing, though the tab has still been switched.
    const auto i = static_cast<size_t>(_w);
    if (_w != Workers::none && i < highlights.size()) eng::SetActiveSelf(highlights[i].get(), true);
    // These cards sit at the far end of the list.
    if (_w == Workers::paintingCrew || _w == Workers::roofers || _w == Workers::landscaraper)
        after(kScrollDelay, [this] { ScrollDelayedNormalization(); }, "ScrollDelayedNormalization");
}

void WorkerHighlightHandler::ScrollDelayedNormalization() {
    // 1 is the far right end of a horizontal scroll, 0 the left.
    if (workersScroll) workersScroll->horizontalNormalizedPosition = 1;
}

void WorkerHighlightHandler::SwitchToWorkersTab() {
    eng::SetActiveSelf(rightTab.get(), true);
    eng::SetActiveSelf(leftTab.get(), false);
    eng::SetActiveSelf(ManagersContent.get(), false);
    eng::SetActiveSelf(WorkersContent.get(), true);
}

void WorkerHighlightHandler::SwitchToManagersTab() {
    eng::SetActiveSelf(rightTab.get(), false);
    eng::SetActiveSelf(leftTab.get(), true);
    eng::SetActiveSelf(ManagersContent.get(), true);
    eng::SetActiveSelf(WorkersContent.get(), false);
}

void WorkerHighlightHandler::DisableAllHighLights() {
    for (auto& h : highlights) eng::SetActiveSelf(h.get(), false);
}

// Without this reset, the last highlight would still be lit when the component is enabled again.
void WorkerHighlightHandler::OnDisable() {
    localW = Workers::none;
    DisableAllHighLights();
}

void WorkerHighlightHandler::describe(eng::Describe<WorkerHighlightHandler>& d) {
    using H = WorkerHighlightHandler;
    d.field("localW", &H::localW);
    d.field("highlights", &H::highlights);
    d.field("leftTab", &H::leftTab);
    d.field("rightTab", &H::rightTab);
    d.field("WorkersContent", &H::WorkersContent);
    d.field("ManagersContent", &H::ManagersContent);
    d.field("workersScroll", &H::workersScroll);
    d.method("HighLightWorker", &H::HighLightWorker);
    d.method("SwitchToWorkersTab", &H::SwitchToWorkersTab);
    d.method("SwitchToManagersTab", &H::SwitchToManagersTab);
    d.method("DisableAllHighLights", &H::DisableAllHighLights);
    d.method("ScrollDelayedNormalization", &H::ScrollDelayedNormalization);
}

ENG_COMPONENT(WorkerHighlightHandler);

}  // namespace game
