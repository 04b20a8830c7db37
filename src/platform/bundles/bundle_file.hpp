#pragma once
// A picture bundle: one downloadable file that carries one picture under its picture key.
// The art tool writes one per house picture; the backend's content store serves them and the
// game's download cache keeps them.
//
// Layout (all integers little-endian):
//   offset  size  field
//   0       4     magic "FSPB"
//   4       2     format version (kBundleVersion)
//   6       2     key length K (1..255)
//   8       K     key, printable ASCII without spaces (e.g. "hg12c3")
//   8+K     4     PNG length N (at most kBundleMaxPngSize)
//   12+K    N     PNG bytes (must start with the PNG signature)
//   12+K+N  32    SHA-256 of every byte before it
//
// Nothing may follow the digest. The digest covers header, key and picture, so a truncated or
// damaged download is refused instead of showing a broken house.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat {

inline constexpr char kBundleMagic[4] = {'F', 'S', 'P', 'B'};
inline constexpr std::uint16_t kBundleVersion = 1;
inline constexpr std::size_t kBundleDigestSize = 32;
inline constexpr std::size_t kBundleMaxKeyLength = 255;
// Far above any house picture; bounds what a hostile file can make us allocate.
inline constexpr std::size_t kBundleMaxPngSize = 64u * 1024u * 1024u;

struct PictureBundle {
    std::string key;
    std::vector<std::uint8_t> png;
};

// Serialises a bundle. The key must be 1..255 printable characters and the payload a PNG of
// at most kBundleMaxPngSize bytes; otherwise the result is empty and error (if given) says why.
std::vector<std::uint8_t> writeBundle(const PictureBundle& bundle, std::string* error = nullptr);

// Parses and verifies a bundle. On any fault returns nullopt and, if error is given, a
// one-line reason.
std::optional<PictureBundle> readBundle(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// The same on files. Writing goes through a temporary file and a rename, so a reader never
// sees half a bundle.
bool writeBundleFile(const std::filesystem::path& path, const PictureBundle& bundle,
                     std::string* error = nullptr);
std::optional<PictureBundle> readBundleFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace plat
