#include "game/ui/tut_rain.hpp"

#include "engine/ref.hpp"

namespace game {
namespace {

eng::Ref<TutRain> instance;

}  // namespace

ENG_COMPONENT(TutRain);

TutRain* TutRain::Instance() { return instance.get(); }

void TutRain::Awake() { instance = eng::Ref<TutRain>(this); }

void TutRain::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

}  // namespace game
