/*
 * Checks that a picture bundle survives writing and reading, in memory and through a file, and
 * that damaged bytes or unfit input are refused. The tests share a made-up picture with a real PNG
 * signature. The damage test edits single bytes of a valid bundle, so it depends on the exact
 * layout the writer produces and must change along with it.
 */
#include "platform/bundles/bundle_file.hpp"

#include "asset_listing.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::vector<std::uint8_t> fakePng(std::size_t extra) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The cast keeps the low eight bits, so i = 7 gives 259 and stores 3.
    for (std::size_t i = 0; i < extra; ++i) png.push_back(static_cast<std::uint8_t>(i * 37));
    return png;
}

TEST(PictureBundle, RoundTripsInMemoryAndOnDisk) {
    const plat::PictureBundle in{"hr12c3", fakePng(5000)};
    const auto bytes = plat::writeBundle(in);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    auto out = plat::readBundle(bytes, &error);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(out->key, in.key);
    EXPECT_EQ(out->png, in.png);

    const auto dir = arttest::freshDir("bundle");
    ASSERT_TRUE(plat::writeBundleFile(dir / "hr12c3", in, &error)) << error;
    // The writer must leave no temporary file beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(dir / "hr12c3.tmp"));
    auto fromFile = plat::readBundleFile(dir / "hr12c3", &error);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_EQ(fromFile->png, in.png);
    std::filesystem::remove_all(dir);
}

TEST(PictureBundle, RefusesDamagedFilesWithAReason) {
    const auto good = plat::writeBundle({"hg1c1", fakePng(200)});
    ASSERT_FALSE(good.empty());
    // Magic, version and key length take 8 bytes, the key hg1c1 takes 5 and the picture length 4,
    // so the picture starts at offset 17.
    const std::size_t pngStart = 8 + 5 + 4;
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* reason;
    };
    // Damage to the magic, version, lengths or total size must be named as such and not as a
    // checksum mismatch. Byte 16 is the top byte of the little-endian picture length, so 0x7f
    // there claims about two billion bytes.
    const std::vector<Case> cases = {
        {"empty", [](auto& b) { b.clear(); }, "truncated"},
        {"magic only", [](auto& b) { b.resize(4); }, "truncated"},
        {"cut in the header", [](auto& b) { b.resize(10); }, "truncated"},
        {"cut in the picture", [&](auto& b) { b.resize(pngStart + 50); }, "truncated"},
        {"last digest byte missing", [](auto& b) { b.pop_back(); }, "truncated"},
        {"picture byte flipped", [&](auto& b) { b[pngStart + 20] ^= 0x40; }, "checksum"},
        {"key byte flipped", [](auto& b) { b[9] ^= 0x01; }, "checksum"},
        {"digest byte flipped", [](auto& b) { b.back() ^= 0x80; }, "checksum"},
        {"wrong magic", [](auto& b) { b[0] = 'X'; }, "magic"},
        {"newer version", [](auto& b) { b[4] = 2; }, "version"},
        {"zero key length", [](auto& b) { b[6] = 0; }, "key length"},
        {"huge picture length", [&](auto& b) { b[pngStart - 1] = 0x7f; }, "too large"},
        {"trailing byte", [](auto& b) { b.push_back(0); }, "trailing"},
    };
    for (const auto& c : cases) {
        // A fresh copy keeps one case's damage out of the next.
        auto bytes = good;
        c.damage(bytes);
        std::string error;
        EXPECT_FALSE(plat::readBundle(bytes, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(PictureBundle, WriterRefusesWhatAReaderWouldRefuse) {
    std::string error;
    EXPECT_TRUE(plat::writeBundle({"", fakePng(10)}, &error).empty());
    EXPECT_TRUE(plat::writeBundle({"has space", fakePng(10)}, &error).empty());
    EXPECT_TRUE(plat::writeBundle({std::string(256, 'k'), fakePng(10)}, &error).empty());
    // Nine bytes are enough to hold the eight-byte PNG signature, but these do not match it.
    EXPECT_TRUE(plat::writeBundle({"hg1c1", {1, 2, 3, 4, 5, 6, 7, 8, 9}}, &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(plat::writeBundleFile("/nonexistent-dir/x/hg1c1", {"hg1c1", fakePng(10)}, &error));
    EXPECT_FALSE(plat::readBundleFile("/nonexistent-dir/hg1c1", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
