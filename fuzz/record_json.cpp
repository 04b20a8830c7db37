// The stored player data as the backend hands it back: every plain record the game reads.
// The first byte picks the record; a record that reads must write and read back the same.
#include "engine/describe.hpp"
#include "fuzz_support.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/paid_purchase.hpp"
#include "game/market/purchase_outbox.hpp"
#include "game/profile/last_house_bought.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/sales/portfolio_logic.hpp"

namespace {

template <class T>
void roundTrip(std::string_view text) {
    T first;
    if (!eng::fromRecordText(text, first)) return;
    const std::string written = eng::toRecordText(first);
    T second;
    std::string error;
    if (!eng::fromRecordText(written, second, &error)) __builtin_trap();  // written, so it must read
    if (eng::toRecordText(second) != written) __builtin_trap();
}

struct RentHouses {
    std::vector<game::RentHouse> houses;
    static void describe(eng::Describe<RentHouses>& d) { d.field("houses", &RentHouses::houses); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::quietLog();
    if (size == 0) return 0;
    const std::string_view text = fuzzing::text(data + 1, size - 1);
    switch (data[0] % 6) {
        case 0: roundTrip<game::PaidPurchase>(text); break;
        case 1: roundTrip<game::LastHouseBought>(text); break;
        case 2: roundTrip<RentHouses>(text); break;
        case 3: roundTrip<game::PurchaseOutbox::Pending>(text); break;
        case 4: {
            game::HouseBaseValueHolder record;
            if (record.OverwriteFromStoredText(text)) {
                const std::string written = record.ToStoredText();
                game::HouseBaseValueHolder again;
                if (!again.OverwriteFromStoredText(written)) __builtin_trap();
            }
            break;
        }
        case 5: {
            game::PortfolioLogic portfolio;
            (void)portfolio.LoadStoredText(text);
            break;
        }
    }
    return 0;
}
