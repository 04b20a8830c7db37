/*
 * Converts between a key with its PNG and one checked block of bytes, in memory and on disk.
 * Writing validates the input, appends the fields in order and hashes what it has appended.
 * Reading proves each length against the buffer before using it, compares the digest, and only
 * then copies out key and picture. The file functions wrap the memory ones, so both share the same
 * rules. No state is kept between calls; a failure is an empty result or false, with a reason if
 * the caller gave a string.
 */
#include "platform/bundles/bundle_file.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

namespace plat {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kHeaderSize = 8;  // magic, version, key length

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}

// No bounds check here: the caller must have proved that at + width bytes exist. Example: bytes
// 0x2c 0x01 with width 2 give 0x2c + 0x01 * 256 = 300.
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

// Space (0x20) and DEL (0x7f) are both refused. Bytes from 0x80 up fail whether char is signed
// (negative) or unsigned (too large).
bool keyIsValid(const std::string& key) {
    return !key.empty() && key.size() <= kBundleMaxKeyLength &&
           std::all_of(key.begin(), key.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// The size test must come first, because std::equal reads eight bytes from png whatever its
// length.
bool looksLikePng(std::span<const std::uint8_t> png) {
    return png.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin());
}

void setError(std::string* error, std::string why) {
    if (error) *error = std::move(why);
}

std::optional<PictureBundle> fail(std::string* error, std::string why) {
    setError(error, std::move(why));
    return std::nullopt;
}

}  // namespace

// Empty can stand for failure because the smallest bundle has 8 + 1 + 4 + 8 + 32 = 53 bytes.
std::vector<std::uint8_t> writeBundle(const PictureBundle& bundle, std::string* error) {
    if (!keyIsValid(bundle.key)) {
        setError(error, "bundle key must be 1 to 255 printable characters");
        return {};
    }
    if (bundle.png.size() > kBundleMaxPngSize || !looksLikePng(bundle.png)) {
        setError(error, "bundle payload is not a PNG picture of an acceptable size");
        return {};
    }
    // sodium_init returns 1 when it has already run, so only a negative value is a failure and
    // repeated calls are fine.
    if (sodium_init() < 0) {
        setError(error, "crypto library unavailable");
        return {};
    }
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderSize + 4 + bundle.key.size() + bundle.png.size() + kBundleDigestSize);
    out.insert(out.end(), kBundleMagic, kBundleMagic + 4);
    putU16(out, kBundleVersion);
    putU16(out, static_cast<std::uint16_t>(bundle.key.size()));
    out.insert(out.end(), bundle.key.begin(), bundle.key.end());
    putU32(out, static_cast<std::uint32_t>(bundle.png.size()));
    out.insert(out.end(), bundle.png.begin(), bundle.png.end());
    // Hash after the last field and before the digest itself is appended; a field added below this
    // line would not be covered.
    const auto d = digestOf(out);
    out.insert(out.end(), d.begin(), d.end());
    return out;
}

std::optional<PictureBundle> readBundle(std::span<const std::uint8_t> bytes, std::string* error) {
    if (sodium_init() < 0) return fail(error, "crypto library unavailable");
    // Tested before the length, so a short file of another kind is reported as such and not as
    // truncated. Under four bytes, the next check answers.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kBundleMagic, 4) != 0)
        return fail(error, "not a picture bundle (bad magic)");
    // At least 44 bytes from here on, so the version and key length at offsets 4 to 7 can be read.
    if (bytes.size() < kHeaderSize + 4 + kBundleDigestSize)
        return fail(error, "bundle truncated: " + std::to_string(bytes.size()) + " bytes");
    const auto version = getLE(bytes, 4, 2);
    if (version != kBundleVersion)
        return fail(error, "unsupported bundle version " + std::to_string(version));
    const std::size_t keyLen = getLE(bytes, 6, 2);
    if (keyLen == 0 || keyLen > kBundleMaxKeyLength) return fail(error, "bad key length");
    // Proves that the four-byte picture length behind the key exists. A six-character key needs 8
    // + 6 + 4 + 32 = 50 bytes.
    if (bytes.size() < kHeaderSize + keyLen + 4 + kBundleDigestSize)
        return fail(error, "bundle truncated inside its header");
    const std::size_t pngLen = getLE(bytes, kHeaderSize + keyLen, 4);
    // Capping the length before it enters the sum below keeps that sum from overflowing.
    if (pngLen > kBundleMaxPngSize) return fail(error, "picture too large");
    // Example: a six-byte key and a 1000-byte picture end at 8 + 6 + 4 + 1000 = 1018, so the file
    // must be exactly 1050 bytes.
    const std::size_t payloadEnd = kHeaderSize + keyLen + 4 + pngLen;
    if (bytes.size() < payloadEnd + kBundleDigestSize)
        return fail(error, "bundle truncated: " + std::to_string(bytes.size()) + " of " +
                               std::to_string(payloadEnd + kBundleDigestSize) + " bytes");
    if (bytes.size() > payloadEnd + kBundleDigestSize) return fail(error, "trailing bytes after bundle");
    const auto expected = digestOf(bytes.first(payloadEnd));
    if (!std::equal(expected.begin(), expected.end(), bytes.begin() + payloadEnd))
        return fail(error, "bundle checksum mismatch (corrupt file)");

    // A matching digest only shows that the bytes are unchanged, since anyone can compute one; key
    // and picture signature still get the writer's checks.
    PictureBundle out;
    out.key.assign(reinterpret_cast<const char*>(bytes.data() + kHeaderSize), keyLen);
    if (!keyIsValid(out.key)) return fail(error, "bundle key is not printable ASCII");
    out.png.assign(bytes.begin() + kHeaderSize + keyLen + 4, bytes.begin() + payloadEnd);
    if (!looksLikePng(out.png)) return fail(error, "bundle payload is not a PNG picture");
    return out;
}

bool writeBundleFile(const std::filesystem::path& path, const PictureBundle& bundle, std::string* error) {
    const auto bytes = writeBundle(bundle, error);
    if (bytes.empty()) return false;
    // The temporary file sits beside the target, so the rename stays within one file system.
    auto tmp = path;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Close before testing the stream: buffered bytes may fail only when they are flushed.
        f.close();
        if (!f) {
            setError(error, "cannot write " + tmp.string());
            std::error_code ignored;
            std::filesystem::remove(tmp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        setError(error, "cannot replace " + path.string() + ": " + ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

std::optional<PictureBundle> readBundleFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return fail(error, "cannot open " + path.string());
    f.seekg(0, std::ios::end);
    // A failed tellg gives -1, which becomes a huge size here and is refused by the limit below,
    // before anything is allocated.
    const auto size = static_cast<std::size_t>(f.tellg());
    if (size > kBundleMaxPngSize + kBundleMaxKeyLength + 64)
        return fail(error, path.string() + ": file too large for a bundle");
    f.seekg(0);
    std::vector<std::uint8_t> bytes(size);
    f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!f) return fail(error, "cannot read " + path.string());
    // The reason is caught locally so that the path can be put in front of it.
    std::string why;
    auto out = readBundle(bytes, &why);
    if (!out) return fail(error, path.string() + ": " + why);
    return out;
}

}  // namespace plat
