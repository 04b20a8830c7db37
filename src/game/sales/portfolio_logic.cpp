#include "game/sales/portfolio_logic.hpp"

#include "engine/ref.hpp"

namespace game {
namespace {

eng::Ref<PortfolioLogic> instance;

}  // namespace

ENG_COMPONENT(PortfolioLogic);

PortfolioLogic* PortfolioLogic::Instance() { return instance.get(); }

void PortfolioLogic::Awake() { instance = eng::Ref<PortfolioLogic>(this); }

void PortfolioLogic::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

}  // namespace game
