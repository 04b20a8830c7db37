#pragma once
// A house picture bundle: one downloadable file that carries one picture under its picture key.
//
// Layout (all integers little-endian):
//   offset  size  field
//   0       4     magic "FSPB"
//   4       2     format version (kBundleVersion)
//   6       2     key length K (1..255)
//   8       K     key, ASCII (e.g. "hg12c3")
//   8+K     4     PNG length N
//   12+K    N     PNG bytes
//   12+K+N  32    SHA-256 of every byte before it
//
// The digest covers header, key and picture, so a truncated or damaged download is refused
// instead of showing a broken house. More in src/app/arttool/BUNDLE_FORMAT.md.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fs::bundles {

inline constexpr char kBundleMagic[4] = {'F', 'S', 'P', 'B'};
inline constexpr std::uint16_t kBundleVersion = 1;
inline constexpr std::size_t kBundleDigestSize = 32;
inline constexpr std::size_t kBundleMaxKeyLength = 255;
// Far above any house picture; bounds what a hostile file can make us allocate.
inline constexpr std::size_t kBundleMaxPngSize = 64u * 1024u * 1024u;
// File name extension of bundles on disk and on the content store.
inline constexpr const char* kBundleExtension = ".fspb";

struct PictureBundle {
    std::string key;
    std::vector<std::uint8_t> png;
};

// Serialises a bundle. The key must be 1..255 bytes and the picture at most kBundleMaxPngSize;
// otherwise the result is empty.
std::vector<std::uint8_t> writeBundle(const PictureBundle& bundle);

// Parses and verifies a bundle. On any fault returns nullopt and, if error is given, a
// one-line reason.
std::optional<PictureBundle> readBundle(std::span<const std::uint8_t> bytes, std::string* error);

}  // namespace fs::bundles
