#pragma once
#include "engine/component.hpp"
#include "engine/object.hpp"  // so that references to this component read in any file
#include "engine/ui/named_enum.hpp"
#include "engine/ui/text.hpp"

namespace eng {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    static void describe(Describe<Padding>& d) {
        d.field("left", &Padding::left);
        d.field("right", &Padding::right);
        d.field("top", &Padding::top);
        d.field("bottom", &Padding::bottom);
    }
};

// Places the shown children of its object in a row or a column, in child order, inside the
// padding; the layout (eng::ui::worldRect) applies it whenever rectangles are asked for. A
// child keeps its own size unless the group controls that axis (then it takes its preferred
// size, or shares the free space when forced to expand). Children's local positions are
// ignored; their scale is drawn but does not move their neighbours.
struct LayoutGroup : Component {
    Padding padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    virtual bool isHorizontal() const = 0;

    static void describe(Describe<LayoutGroup>& d) {
        d.field("padding", &LayoutGroup::padding);
        d.field("spacing", &LayoutGroup::spacing);
        d.field("childAlignment", &LayoutGroup::childAlignment);
        d.field("childControlWidth", &LayoutGroup::childControlWidth);
        d.field("childControlHeight", &LayoutGroup::childControlHeight);
        d.field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth);
        d.field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight);
    }
};

struct HorizontalLayoutGroup : LayoutGroup {
    bool isHorizontal() const override { return true; }
    static void describe(Describe<HorizontalLayoutGroup>& d) { d.inherit<LayoutGroup>(); }
};

struct VerticalLayoutGroup : LayoutGroup {
    bool isHorizontal() const override { return false; }
    static void describe(Describe<VerticalLayoutGroup>& d) { d.inherit<LayoutGroup>(); }
};

// Overrides what a layout group reads from a child. A size below 0 is not set.
struct LayoutElement : Component {
    bool ignoreLayout = false;  // placed by its own rectangle, not by the group
    float preferredWidth = -1;
    float preferredHeight = -1;

    static void describe(Describe<LayoutElement>& d) {
        d.field("ignoreLayout", &LayoutElement::ignoreLayout);
        d.field("preferredWidth", &LayoutElement::preferredWidth);
        d.field("preferredHeight", &LayoutElement::preferredHeight);
    }
};

enum class FitMode { Unconstrained, PreferredSize };
ENG_NAMED_ENUM(FitMode, "Unconstrained", "PreferredSize")

// Sizes its own rectangle to its content: a text's size or its layout group's children.
struct ContentSizeFitter : Component {
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    static void describe(Describe<ContentSizeFitter>& d) {
        d.field("horizontalFit", &ContentSizeFitter::horizontalFit);
        d.field("verticalFit", &ContentSizeFitter::verticalFit);
    }
};

// Layout is worked out whenever a rectangle is asked for, so a rebuild never waits for a
// frame. The requests are still counted per object, for the code and tests that watch them.
struct LayoutRebuilder {
    static void ForceRebuildLayoutImmediate(Object* o);
    static void MarkLayoutForRebuild(Object* o);
    static int forcedRebuilds(const Object* o);
    static int markedRebuilds(const Object* o);
};

}  // namespace eng
