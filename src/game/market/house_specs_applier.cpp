/*
 * Animates a bar, a grade letter and a marker towards one value. ApplyCurrentValues sets the
 * letter at once and leaves a target and a flag, which Update works off frame by frame. OnDisable
 * empties the bar and puts the marker back where Start found it, so the next showing fills from
 * zero again.
 */
#include "game/market/house_specs_applier.hpp"

#include "engine/time.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"

namespace game {

namespace {
// The bar's width in its own units, which are the marker's too (they share a parent).
float barWidth(const eng::Image& bar) {
    // A world width of 300 at scale 1.5 gives 200 local units. A scale of 0 would divide by zero,
    // so the width counts as 0 and the marker stays put.
    const float scale = eng::ui::worldScale(bar.object());
    return scale > 0 ? eng::ui::worldRect(bar.object()).w / scale : 0;
}
}  // namespace

// Each upper bound belongs to the lower grade: 25 is still "D", 25.5 is "S".
const char* HouseSpecsApplier::GradeLetter(float value) {
    if (value <= 0) return nullptr;
    if (value <= 25) return "D";
    if (value <= 50) return "S";
    if (value <= 75) return "I";
    return "H";
}

void HouseSpecsApplier::Start() {
    if (gauge) gaugeOriginalPos = gauge->localPosition;
}

void HouseSpecsApplier::ApplyCurrentValues(float _value) {
    if (const char* letter = GradeLetter(_value); letter && status) status->text = letter;
    // The fill amount is a fraction, so a value of 60 becomes 0.6.
    fillerConvertedValue = _value * 0.01f;
    beginFilling = true;
}

void HouseSpecsApplier::Update() {
    if (!beginFilling) return;
    if (filler->fillAmount < fillerConvertedValue) {
        // The step is a share of the full bar: with fillingSpeed 1, a value of 50 takes about half
        // a second, not a whole one.
        const float step = eng::Time::deltaTime() / fillingSpeed;
        filler->SetFillAmount(filler->fillAmount + step);
        // Moves by the same share of the width as the bar grew: 200 units and a step of 0.02 make
        // 4 units.
        if (gauge) gauge->localPosition.x += barWidth(*filler) * step;
    } else {
        beginFilling = false;
    }
}

void HouseSpecsApplier::OnDisable() {
    beginFilling = false;
    if (filler) filler->SetFillAmount(0);
    // A value of 0 leaves the letter alone, so this "D" is what such a spec shows next time.
    if (status) status->text = "D";
    if (gauge) gauge->localPosition = gaugeOriginalPos;
}

void HouseSpecsApplier::describe(eng::Describe<HouseSpecsApplier>& d) {
    d.field("filler", &HouseSpecsApplier::filler);
    d.field("status", &HouseSpecsApplier::status);
    d.field("gauge", &HouseSpecsApplier::gauge);
    d.field("fillingSpeed", &HouseSpecsApplier::fillingSpeed);
    d.field("beginFilling", &HouseSpecsApplier::beginFilling);
    d.field("fillerConvertedValue", &HouseSpecsApplier::fillerConvertedValue);
    d.field("gaugeOriginalPos", &HouseSpecsApplier::gaugeOriginalPos);
    d.method("ApplyCurrentValues", &HouseSpecsApplier::ApplyCurrentValues);
}

ENG_COMPONENT(HouseSpecsApplier);

}  // namespace game
