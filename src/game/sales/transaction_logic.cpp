#include "game/sales/transaction_logic.hpp"

#include "engine/ui/text.hpp"

namespace game {

ENG_COMPONENT(TransactionLogic);

}  // namespace game
