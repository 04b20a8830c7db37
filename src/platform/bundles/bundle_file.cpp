#include "platform/bundles/bundle_file.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace fs::bundles {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}

std::uint32_t getLE(std::span<const std::uint8_t> b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

std::array<std::uint8_t, kBundleDigestSize> digestOf(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, kBundleDigestSize> d{};
    crypto_hash_sha256(d.data(), bytes.data(), bytes.size());
    return d;
}

std::optional<PictureBundle> fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> writeBundle(const PictureBundle& bundle) {
    if (bundle.key.empty() || bundle.key.size() > kBundleMaxKeyLength ||
        bundle.png.size() > kBundleMaxPngSize || sodium_init() < 0)
        return {};
    std::vector<std::uint8_t> out;
    out.reserve(12 + bundle.key.size() + bundle.png.size() + kBundleDigestSize);
    out.insert(out.end(), kBundleMagic, kBundleMagic + 4);
    putU16(out, kBundleVersion);
    putU16(out, static_cast<std::uint16_t>(bundle.key.size()));
    out.insert(out.end(), bundle.key.begin(), bundle.key.end());
    putU32(out, static_cast<std::uint32_t>(bundle.png.size()));
    out.insert(out.end(), bundle.png.begin(), bundle.png.end());
    const auto d = digestOf(out);
    out.insert(out.end(), d.begin(), d.end());
    return out;
}

std::optional<PictureBundle> readBundle(std::span<const std::uint8_t> bytes, std::string* error) {
    if (sodium_init() < 0) return fail(error, "crypto library unavailable");
    if (bytes.size() < 8 + 4 + kBundleDigestSize) return fail(error, "bundle too short");
    if (std::memcmp(bytes.data(), kBundleMagic, 4) != 0) return fail(error, "not a picture bundle");
    const auto version = getLE(bytes, 4, 2);
    if (version != kBundleVersion)
        return fail(error, "unsupported bundle version " + std::to_string(version));
    const std::size_t keyLen = getLE(bytes, 6, 2);
    if (keyLen == 0 || keyLen > kBundleMaxKeyLength) return fail(error, "bad key length");
    if (bytes.size() < 8 + keyLen + 4 + kBundleDigestSize) return fail(error, "bundle truncated");
    const std::size_t pngLen = getLE(bytes, 8 + keyLen, 4);
    if (pngLen > kBundleMaxPngSize) return fail(error, "picture too large");
    const std::size_t payloadEnd = 12 + keyLen + pngLen;
    if (bytes.size() != payloadEnd + kBundleDigestSize)
        return fail(error, bytes.size() < payloadEnd + kBundleDigestSize ? "bundle truncated"
                                                                         : "trailing bytes after bundle");
    const auto expected = digestOf(bytes.first(payloadEnd));
    if (!std::equal(expected.begin(), expected.end(), bytes.begin() + payloadEnd))
        return fail(error, "checksum mismatch");

    PictureBundle out;
    out.key.assign(reinterpret_cast<const char*>(bytes.data() + 8), keyLen);
    if (!std::all_of(out.key.begin(), out.key.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
        return fail(error, "key is not printable ASCII");
    out.png.assign(bytes.begin() + 12 + keyLen, bytes.begin() + payloadEnd);
    if (out.png.size() < kPngSignature.size() ||
        !std::equal(kPngSignature.begin(), kPngSignature.end(), out.png.begin()))
        return fail(error, "payload is not a PNG picture");
    return out;
}

}  // namespace fs::bundles
