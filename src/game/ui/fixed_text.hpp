#pragma once
#include <string>

#include "engine/component.hpp"
#include "engine/routine.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/text.hpp"

namespace game {

// A label inside a layout group: a new text asks the group to lay out again one frame later,
// once the label's size is known. A change made while hidden is laid out when it shows.
struct FixedText : eng::Component {
    eng::Ref<eng::Text> textComponent;       // this object's Text when not set
    eng::Ref<eng::LayoutGroup> layoutGroup;  // the nearest group above when not set
    bool rebuildPending = false;

    const std::string& text() const;
    void text(const std::string& value);

    void Awake() override;
    void Update() override;

    static void describe(eng::Describe<FixedText>& d) {
        d.field("textComponent", &FixedText::textComponent);
        d.field("layoutGroup", &FixedText::layoutGroup);
        d.field("rebuildPending", &FixedText::rebuildPending).notStored();
        d.method("text", &FixedText::readText);
        d.method("text", static_cast<void (FixedText::*)(const std::string&)>(&FixedText::text));
    }

private:
    std::string readText() { return text(); }
    void findParts();
    void startRebuild();
    eng::Routine Rebuild();

    eng::RoutineHandle rebuild_;
};

}  // namespace game
