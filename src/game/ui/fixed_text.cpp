/*
 * Sets a label's text and asks its layout group for a new layout one frame later. The setter
 * raises rebuildPending, and the routine starts at once or, if the object is hidden or a routine
 * is running, from a later Update.
 */
#include "game/ui/fixed_text.hpp"

#include "engine/object.hpp"

namespace game {

namespace {
// text() returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoText;
}

void FixedText::Awake() { findParts(); }

// Runs from Awake and from the setter, so a text set before Awake still finds its label.
// References already set are kept.
void FixedText::findParts() {
    if (!textComponent) textComponent = eng::Ref<eng::Text>(object().GetComponent<eng::Text>());
    if (!layoutGroup) layoutGroup = eng::Ref<eng::LayoutGroup>(object().GetComponentInParent<eng::LayoutGroup>());
}

const std::string& FixedText::text() const { return textComponent ? textComponent->text : kNoText; }

void FixedText::text(const std::string& value) {
    findParts();
    if (textComponent) textComponent->text = value;
    // A request already waiting covers this change too.
    if (rebuildPending) return;
    rebuildPending = true;
    if (object().activeInHierarchy() && rebuild_.done()) startRebuild();
}

void FixedText::Update() {
    if (rebuildPending && rebuild_.done()) startRebuild();
}

void FixedText::startRebuild() { rebuild_ = startRoutine(Rebuild()); }

eng::Routine FixedText::Rebuild() {
    // Cleared before the wait, so a change made during it raises the flag again and gets its own
    // rebuild.
    rebuildPending = false;
    co_await nextFrame();
    if (layoutGroup) eng::LayoutRebuilder::MarkLayoutForRebuild(&layoutGroup->object());
}

ENG_COMPONENT(FixedText);

}  // namespace game
