#include "catalog.hpp"

#include "house_painter.hpp"
#include "portrait_painter.hpp"
#include "worker_icons.hpp"

namespace art {

std::vector<PictureJob> pictureCatalog() {
    std::vector<PictureJob> jobs;
    for (int ruined = 0; ruined < 2; ++ruined)
        for (int level = 1; level <= kHouseLevels; ++level)
            for (int colour = 1; colour <= kHouseColours; ++colour) {
                const HouseLook look{ruined == 1, level, colour};
                jobs.push_back({houseKey(look), kHouseWidth, kHouseHeight, true,
                                [look](Canvas& c) { paintHouse(c, look); }});
            }
    for (int i = 0; i < buyerCount(); ++i)
        jobs.push_back({buyerKey(i), kPortraitSize, kPortraitSize, false, [i](Canvas& c) { paintBuyer(c, i); }});
    for (const auto& kind : workerKinds()) {
        for (int grey = 0; grey < (kind.hasSuspended ? 2 : 1); ++grey)
            jobs.push_back({workerKey(kind, grey == 1), kIconSize, kIconSize, false,
                            [kind, grey](Canvas& c) { paintWorker(c, kind, grey == 1); }});
    }
    return jobs;
}

}  // namespace art
