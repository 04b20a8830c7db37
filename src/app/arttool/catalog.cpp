/*
 * Builds the list of picture jobs, pairing a key and a pixel size with a callable that draws the
 * picture. The code here calls no painter itself: it stores callables that run later, once they
 * are handed a canvas. Families of pictures are looped over from the lists and counts of their
 * painters, so a new kind there gets its job without a change here, while single pictures are
 * spelled out one by one. The jobs come out in the order in which they are pushed.
 */
#include "catalog.hpp"

#include "backgrounds.hpp"
#include "delay_pictures.hpp"
#include "emergency_pictures.hpp"
#include "flag_painter.hpp"
#include "house_ad_cards.hpp"
#include "house_painter.hpp"
#include "portrait_painter.hpp"
#include "store_pictures.hpp"
#include "ui_controls.hpp"
#include "ui_pictures.hpp"
#include "ui_pieces.hpp"
#include "worker_icons.hpp"
#include "workshop_pictures.hpp"

namespace art {

// Builds a new list on every call. The jobs are filled by position (key, width, height, bundled,
// paint, bundleOnly, content), so a field added in the middle of PictureJob would shift the values
// here. Nothing checks for duplicates: keys double as file names and must stay unique.
std::vector<PictureJob> pictureCatalog() {
    std::vector<PictureJob> jobs;
    for (int ruined = 0; ruined < 2; ++ruined)
        for (int level = 1; level <= kHouseLevels; ++level)
            for (int colour = 1; colour <= kHouseColours; ++colour) {
                // Captured by value below, because this object is gone after each turn of the loop
                // while the job is run much later.
                const HouseLook look{ruined == 1, level, colour};
                jobs.push_back({houseKey(look), kHouseWidth, kHouseHeight, true,
                                [look](Canvas& c) { paintHouse(c, look); }});
            }
    for (int i = 0; i < buyerCount(); ++i)
        jobs.push_back({buyerKey(i), kPortraitSize, kPortraitSize, false, [i](Canvas& c) { paintBuyer(c, i); }});
    // A kind with hasSuspended yields two jobs, first in colour (grey 0) and then grey (1); one
    // without it yields just the coloured job.
    for (const auto& kind : workerKinds()) {
        for (int grey = 0; grey < (kind.hasSuspended ? 2 : 1); ++grey)
            jobs.push_back({workerKey(kind, grey == 1), kIconSize, kIconSize, false,
                            [kind, grey](Canvas& c) { paintWorker(c, kind, grey == 1); }});
    }
    // Both sizes share one painter, which scales its drawing to the canvas it gets.
    for (const auto& kind : delayKinds()) {
        jobs.push_back({delayKey(kind, true), kDelayBigSize, kDelayBigSize, false, [kind](Canvas& c) { paintDelay(c, kind); }});
        jobs.push_back({delayKey(kind, false), kDelayIconSize, kDelayIconSize, false, [kind](Canvas& c) { paintDelay(c, kind); }});
    }
    for (const auto& name : emergencyNames())
        jobs.push_back({emergencyKey(name), kEmergencySize, kEmergencySize, false,
                        [name](Canvas& c) { paintEmergency(c, name); }});
    for (const auto& code : flagCodes())
        jobs.push_back({flagKey(code), kFlagWidth, kFlagHeight, false, [code](Canvas& c) { paintFlag(c, code); }});
    // flagCodes() lists just the codes that have a painter of their own, so the fallback flag
    // needs a job of its own.
    jobs.push_back({flagKey(kUnknownFlag), kFlagWidth, kFlagHeight, false,
                    [](Canvas& c) { paintFlag(c, kUnknownFlag); }});
    jobs.push_back({"sign_sold", kSignWidth, kSignHeight, false, [](Canvas& c) { paintSign(c, false); }});
    jobs.push_back({"sign_rented", kSignWidth, kSignHeight, false, [](Canvas& c) { paintSign(c, true); }});
    jobs.push_back({"icon_cash", kCurrencyIconSize, kCurrencyIconSize, false, paintCashIcon});
    jobs.push_back({"icon_gem", kCurrencyIconSize, kCurrencyIconSize, false, paintGemIcon});
    jobs.push_back({"avatar_default", kAvatarSize, kAvatarSize, false, paintDefaultAvatar});
    jobs.push_back({"icon_small", kAppIconSmallSize, kAppIconSmallSize, false, [](Canvas& c) { paintAppIcon(c, true); }});
    jobs.push_back({"icon_large", kAppIconLargeSize, kAppIconLargeSize, false, [](Canvas& c) { paintAppIcon(c, false); }});
    jobs.push_back({"arrow_next", kArrowSize, kArrowSize, false, [](Canvas& c) { paintArrow(c, true); }});
    jobs.push_back({"arrow_previous", kArrowSize, kArrowSize, false, [](Canvas& c) { paintArrow(c, false); }});
    jobs.push_back({"tut_pointer_down", kPointerWidth, kPointerHeight, false, [](Canvas& c) { paintPointer(c, true); }});
    // Width and height are swapped on purpose: this pointer lies on its side.
    jobs.push_back({"tut_pointer_right", kPointerHeight, kPointerWidth, false, [](Canvas& c) { paintPointer(c, false); }});
    jobs.push_back({"switch_on", kSwitchWidth, kSwitchHeight, false, [](Canvas& c) { paintSwitch(c, true); }});
    jobs.push_back({"switch_off", kSwitchWidth, kSwitchHeight, false, [](Canvas& c) { paintSwitch(c, false); }});
    jobs.push_back({"badge_foreclosure", kRibbonWidth, kRibbonHeight, false,
                    [](Canvas& c) { paintRibbon(c, "Foreclosure", hex(0xE5484D)); }});
    jobs.push_back({"badge_shortsale", kRibbonWidth, kRibbonHeight, false,
                    [](Canvas& c) { paintRibbon(c, "Short Sale", hex(0x8E5BD9)); }});
    jobs.push_back({"trend_up", kTrendSize, kTrendSize, false, [](Canvas& c) { paintTrend(c, true); }});
    jobs.push_back({"trend_down", kTrendSize, kTrendSize, false, [](Canvas& c) { paintTrend(c, false); }});
    for (const auto& piece : slicedPieces())
        jobs.push_back({piece.key, piece.width, piece.height, false, piece.paint});
    for (const auto& name : backgroundNames())
        jobs.push_back({backgroundKey(name), kBackgroundWidth, kBackgroundHeight, false,
                        [name](Canvas& c) { paintBackground(c, name); }});
    // These two lists arrive as finished jobs with their flags already set, so they are moved over
    // whole.
    for (auto& job : workshopPictures()) jobs.push_back(std::move(job));
    for (auto& job : houseAdPictures()) jobs.push_back(std::move(job));
    // Packs and offers count from 1, and the same number goes into the key and to the painter:
    // pack 1 becomes "gem_pack_1".
    for (int pack = 1; pack <= kGemPacks; ++pack)
        jobs.push_back({"gem_pack_" + std::to_string(pack), kStorePictureSize, kStorePictureSize, false,
                        [pack](Canvas& c) { paintGemPack(c, pack); }});
    for (int offer = 1; offer <= kCashOffers; ++offer)
        jobs.push_back({"cash_stack_" + std::to_string(offer), kStorePictureSize, kStorePictureSize, false,
                        [offer](Canvas& c) { paintCashStack(c, offer); }});
    // The backend's catalog names this picture for the promotional pack.
    jobs.push_back({"promo_offer", kPromoWidth, kPromoHeight, false, paintPromoOffer, false, true});
    return jobs;
}

}  // namespace art
