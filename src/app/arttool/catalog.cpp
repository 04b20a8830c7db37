#include "catalog.hpp"

#include "house_painter.hpp"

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
    return jobs;
}

}  // namespace art
