/*
 * The canvas components are plain data, so only their ENG_COMPONENT lines stand here.
 */
#include "engine/ui/canvas.hpp"

namespace eng {

ENG_COMPONENT(Canvas);
ENG_COMPONENT(CanvasGroup);
ENG_COMPONENT(RectMask);

}  // namespace eng
