#pragma once
// The list of house-promotion cards an ad network serves. Each network has one, a small JSON
// file in the backend's content store named after the network's application (or game) id:
//
//   {"cards": {"<unit id>": {"content": "<content key>", "version": 1, "width": 1080, "height": 170}}}
//
// A card is a picture bundle under its content key, of exactly the size given here; the
// version is the download cache's, so a changed card is fetched again.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace plat {

struct HouseAdCard {
    std::string content;
    int version = 1;
    int width = 0, height = 0;
};

struct HouseAdManifest {
    std::map<std::string, HouseAdCard> cards;  // by unit id
    const HouseAdCard* find(const std::string& unit) const;
};

// A video network has one placement.
inline constexpr const char* kHouseAdVideoUnit = "video";
inline constexpr int kHouseAdMaxSide = 4096;
inline constexpr std::size_t kHouseAdMaxCards = 64;
inline constexpr std::size_t kHouseAdMaxManifestBytes = 64 * 1024;

// The content key of a network's manifest.
std::string houseAdManifestKey(const std::string& networkId);

// Parses and checks a manifest; nullopt and a one-line reason when it is not one.
std::optional<HouseAdManifest> readHouseAdManifest(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
std::string writeHouseAdManifest(const HouseAdManifest& manifest);

}  // namespace plat
