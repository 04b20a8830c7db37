#pragma once
#include "engine/component.hpp"
#include "engine/object.hpp"  // so that references to this component read in any file
#include "engine/math.hpp"
#include "engine/picture.hpp"
#include "engine/ui/named_enum.hpp"

namespace eng {

enum class ImageType { Simple, Sliced, Filled };
ENG_NAMED_ENUM(ImageType, "Simple", "Sliced", "Filled")
enum class FillMethod { Horizontal, Vertical, Radial360 };
ENG_NAMED_ENUM(FillMethod, "Horizontal", "Vertical", "Radial360")

// A picture or a plain colour filling the object's rectangle. A filled image shows only the
// `fillAmount` share of it, cut as `fillMethod` and `fillOrigin` say.
struct Image : Component {
    Picture sprite;            // none: a plain rectangle of `color`
    Color color{1, 1, 1, 1};   // tint of the picture
    ImageType type = ImageType::Simple;  // "imageType" in scene files, where "type" names the component
    float fillAmount = 1;      // 0..1, used by Filled images
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
    // 2 top, 3 left (where the filled arc starts).
    int fillOrigin = 0;
    bool fillClockwise = true;
    float sliceBorder = 0;     // Sliced: corner size in layout units, kept unscaled
    bool preserveAspect = false;
    bool raycastTarget = true;
    bool gray = false;         // drawn with the gray material

    // fillAmount kept within 0..1.
    void SetFillAmount(float f);

    static void describe(Describe<Image>& d) {
        d.field("sprite", &Image::sprite);
        d.field("color", &Image::color);
        d.field("imageType", &Image::type);
        d.field("fillAmount", &Image::fillAmount);
        d.field("fillMethod", &Image::fillMethod);
        d.field("fillOrigin", &Image::fillOrigin);
        d.field("fillClockwise", &Image::fillClockwise);
        d.field("sliceBorder", &Image::sliceBorder);
        d.field("preserveAspect", &Image::preserveAspect);
        d.field("raycastTarget", &Image::raycastTarget);
        d.field("gray", &Image::gray);
        d.method("SetFillAmount", &Image::SetFillAmount);
    }
};

}  // namespace eng
