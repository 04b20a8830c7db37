/*
 * Works out what a crew or manager costs from the floor area, and whether buyers' requests make a
 * crew dearer. HireSurchargeApplies gives the answer that HirePrice takes as its flag; the two are
 * separate calls, so the caller has to pass it on.
 */
#include "game/renovation/crew_prices.hpp"

#include <cmath>
#include <vector>

namespace game {

using WM = WrokerManager;
using BR = BuyerRequest;

// A floor area of 1005 costs 502 for a handyman: 1005 * 0.2 * 2.5 is 502.5 and the fraction is
// dropped. A kind outside the cases costs 0.
int32_t BaseHirePrice(WrokerManager wm, int32_t space) {
    const float s = static_cast<float>(space);
    float p = 0;
    switch (wm) {
        case WM::handyman: p = s * 0.2f * 2.5f; break;
        case WM::paintingcrew:
        case WM::floorlayers:
        case WM::kitchenspecialist:
        case WM::bathroomspecialist:
        case WM::landscaper:
        case WM::roofers: p = s * 0.2f; break;
        case WM::projectmanager: p = s * 0.01f * 3.0f; break;
        case WM::generalcontractor: p = s * 0.01f + s * 0.01f; break;
        case WM::landscapearch: p = s * 0.01f; break;
        case WM::arch: p = s * 0.01f * 2.5f; break;
    }
    return static_cast<int32_t>(std::trunc(p));
}

namespace {
// Managers fall to the default and get an empty list, so no request makes them dearer. A handyman
// answers for three kinds of request.
std::vector<BR> requestsOf(WrokerManager wm) {
    switch (wm) {
        case WM::handyman: return {BR::fixFlooring, BR::fixBathroom, BR::fixKitchen};
        case WM::paintingcrew: return {BR::fixPaint};
        case WM::floorlayers: return {BR::fixFlooring};
        case WM::kitchenspecialist: return {BR::fixKitchen};
        case WM::bathroomspecialist: return {BR::fixBathroom};
        case WM::landscaper: return {BR::fixCurb};
        case WM::roofers: return {BR::fixRoof};
        default: return {};
    }
}
}  // namespace

// The key alone decides; the value stored with it is not read. The list and each buyer's map must
// not be null.
bool HireSurchargeApplies(WrokerManager wm, const RequestMapList& requests) {
    for (BR r : requestsOf(wm))
        for (const auto& buyer : *requests)
            if (buyer->contains(r)) return true;
    return false;
}

int32_t HirePrice(WrokerManager wm, int32_t space, bool surcharge) {
    const int32_t p = BaseHirePrice(wm, space);
    if (!surcharge) return p;
    const float f = static_cast<float>(p);
    // The tenth is added to the already truncated base and truncated again: 502 becomes 552.2,
    // then 552.
    return static_cast<int32_t>(std::trunc(f * 0.1f + f));
}

}  // namespace game
