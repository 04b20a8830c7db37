/*
 * Runs the art tool and checks what it writes against the listing in the docs. The fixture runs it
 * once and its tests share that output folder: they compare the manifest, the decoded pictures,
 * the bundles and the ad card lists. decode turns a PNG into plain 32-bit pixels, which the
 * picture tests then compare channel by channel. The repeat run and the failing command lines use
 * folders of their own, so they cannot disturb the shared one.
 */
#include "asset_listing.hpp"
#include "platform/ads/house_ad_manifest.hpp"
#include "platform/bundles/bundle_file.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

namespace {

namespace fsys = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // premultiplied, row by row
    // No bounds check: callers keep x and y inside the picture. In a picture 512 wide, (3, 2) is
    // element 2 * 512 + 3 = 1027.
    std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y * width + x)]; }
};

// Decodes a PNG with Cairo; an empty picture on failure.
Picture decode(const fsys::path& file) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s(
        cairo_image_surface_create_from_png(file.c_str()), cairo_surface_destroy);
    Picture p;
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return p;
    // Cairo may load a PNG in another pixel format, so it is painted onto an ARGB32 surface, where
    // each pixel is one 32-bit word.
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s.get()),
                                                      cairo_image_surface_get_height(s.get()));
    cairo_t* cr = cairo_create(img);
    cairo_set_source_surface(cr, s.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(img);
    p.width = cairo_image_surface_get_width(img);
    p.height = cairo_image_surface_get_height(img);
    const int stride = cairo_image_surface_get_stride(img);
    const auto* data = cairo_image_surface_get_data(img);
    for (int y = 0; y < p.height; ++y) {
        // Rows start stride bytes apart, which may be more than the width needs, so each is copied
        // on its own and padding is left behind.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        p.argb.insert(p.argb.end(), row, row + p.width);
    }
    cairo_surface_destroy(img);
    return p;
}

// The weights add up to 1, so the result runs from 0 to 255; pure red gives about 76. Alpha is
// ignored, and as colours are premultiplied the value is only meaningful for opaque pixels.
double luminance(std::uint32_t px) {
    return 0.299 * ((px >> 16) & 0xff) + 0.587 * ((px >> 8) & 0xff) + 0.114 * (px & 0xff);
}

// The output folder and exit status are static because googletest makes a new fixture object for
// each test, while the tool should run only once.
class ArtTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        out_ = new fsys::path(arttest::freshDir("art"));
        exit_ = arttest::runTool(FLIPSTEAD_ART_TOOL, *out_);
    }
    static void TearDownTestSuite() {
        fsys::remove_all(*out_);
        delete out_;
    }
    // A fatal failure here makes googletest skip the test body, so no test goes on to read the
    // output of a failed run.
    void SetUp() override { ASSERT_EQ(exit_, 0) << "flipstead-art failed"; }
    static const fsys::path& out() { return *out_; }

    static fsys::path* out_;
    static int exit_;
};

fsys::path* ArtTool::out_ = nullptr;
// Not zero, so the run counts as failed until the tool has reported success.
int ArtTool::exit_ = -1;

TEST_F(ArtTool, WritesEveryListedPictureAtItsSizeAndNothingUnlisted) {
    std::map<std::string, arttest::Listed> expected;
    for (const auto& key : arttest::houseKeys()) expected[key] = {"art/" + key + ".png", 512, 384};
    // Rows without a size, such as sounds, are not pictures and are left out.
    for (const auto& [key, l] : arttest::docListing())
        if (l.width > 0) expected[key] = l;
    // The 160 are two kinds of house at 20 levels in 4 colours. A listed key that repeated a house
    // key would merge with it in the map and make the sum fall short.
    ASSERT_EQ(expected.size(), 160u + 141u) << "docs/art.md lost rows";

    std::ifstream mf(out() / "art" / "manifest.json");
    const auto manifest = nlohmann::json::parse(mf);
    // Equal counts, together with finding each expected key below, leave no room for an unlisted
    // entry.
    EXPECT_EQ(manifest.size(), expected.size());
    for (const auto& [key, l] : expected) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(manifest.contains(key)) << "missing from the manifest";
        EXPECT_EQ(manifest[key]["file"], l.file);
        EXPECT_EQ(manifest[key]["width"], l.width);
        EXPECT_EQ(manifest[key]["height"], l.height);
        const auto pic = decode(out() / l.file);
        // A missing or broken file decodes to width 0 and is caught here.
        ASSERT_EQ(pic.width, l.width) << "does not decode at its size";
        ASSERT_EQ(pic.height, l.height);
        // Something is drawn: at least a tenth of the picture is opaque.
        const auto opaque = std::count_if(pic.argb.begin(), pic.argb.end(), [](auto p) { return (p >> 24) == 255; });
        // For a house of 512 x 384 that is 196608 pixels, so more than 19660 must be opaque.
        EXPECT_GT(opaque, static_cast<long>(pic.argb.size() / 10));
    }
}

// A sliced piece only stretches cleanly when nothing but its corners changes: every column
// between the side borders is alike, and so is every row between the top and bottom borders.
TEST_F(ArtTool, SlicedPiecesAreUniformBetweenTheirListedBorders) {
    // Compares alpha and the three colours one by one and allows a difference of 2 in each: 0x80
    // and 0x82 match, 0x80 and 0x83 do not.
    const auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 2) return false;
        return true;
    };
    int pieces = 0;
    for (const auto& [key, l] : arttest::docListing()) {
        if (l.sliceBorder == 0) continue;
        SCOPED_TRACE(key);
        ++pieces;
        const auto pic = decode(out() / l.file);
        ASSERT_EQ(pic.width, l.width);
        const int b = l.sliceBorder;
        ASSERT_LE(2 * b, std::min(pic.width, pic.height)) << "border larger than half the piece";
        // Each pixel is held against the first one inside the border, not against its neighbour,
        // so a slow gradient cannot slip through in small steps. With width 96 and border 24, x
        // runs from 24 to 71. The second pass does the same down the columns.
        int stray = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = b; x < pic.width - b; ++x) stray += !near(pic.at(x, y), pic.at(b, y));
        for (int x = 0; x < pic.width; ++x)
            for (int y = b; y < pic.height - b; ++y) stray += !near(pic.at(x, y), pic.at(x, b));
        EXPECT_EQ(stray, 0) << "pixels between the borders that would smear when stretched";
    }
    // Also keeps the test from passing when no row has a border and the loop checks nothing.
    EXPECT_EQ(pieces, 10) << "docs/art.md lost the slice border of a sliced piece";
}

TEST_F(ArtTool, EveryHousePictureHasABundleOfTheSamePicture) {
    for (const auto& key : arttest::houseKeys()) {
        SCOPED_TRACE(key);
        std::string error;
        const auto bundle = plat::readBundleFile(out() / "bundles" / key, &error);
        ASSERT_TRUE(bundle) << error;
        EXPECT_EQ(bundle->key, key);
        // Compares file bytes, not pixels: the bundle must carry the very PNG that lies in art/.
        EXPECT_EQ(bundle->png, arttest::readBytes(out() / "art" / (key + ".png")));
    }
}

// What the ad networks read: each list names bundles that carry a picture of the listed size,
// and the cards stay out of art/ so that only a card that loaded can be shown.
TEST_F(ArtTool, EachAdNetworksListNamesCardBundlesOfTheListedSize) {
    int cards = 0;
    for (const std::string network : {"flipstead-house-ads", "flipstead-videos"}) {
        SCOPED_TRACE(network);
        std::string error;
        const auto manifest = plat::readHouseAdManifest(arttest::readBytes(out() / "bundles" / (network + ".json")), &error);
        ASSERT_TRUE(manifest) << error;
        for (const auto& [unit, card] : manifest->cards) {
            SCOPED_TRACE(unit);
            ++cards;
            const auto bundle = plat::readBundleFile(out() / "bundles" / card.content, &error);
            ASSERT_TRUE(bundle) << error;
            EXPECT_EQ(bundle->key, card.content);
            const fsys::path png = out() / (card.content + ".check.png");
            // decode reads from a file, so the bundle's picture is written out first. The
            // temporary stream closes at the end of this statement, so the file is complete before
            // it is decoded.
            std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bundle->png.data()),
                                                      static_cast<std::streamsize>(bundle->png.size()));
            const auto pic = decode(png);
            EXPECT_EQ(pic.width, card.width);
            EXPECT_EQ(pic.height, card.height);
            EXPECT_FALSE(fsys::exists(out() / "art" / (card.content + ".png")));
        }
    }
    EXPECT_EQ(cards, 3);  // banner and full-screen card, and the video
}

TEST_F(ArtTool, HousesStandOnATransparentBackgroundAndRuinedOnesLookWorn) {
    for (int level : {1, 4, 5, 12, 20})
        for (int colour = 1; colour <= 4; ++colour) {
            // Level 12 in colour 3 gives "12c3", and so the pair hg12c3 and hr12c3.
            const std::string tail = std::to_string(level) + "c" + std::to_string(colour);
            SCOPED_TRACE(tail);
            const auto good = decode(out() / "art" / ("hg" + tail + ".png"));
            const auto ruined = decode(out() / "art" / ("hr" + tail + ".png"));
            // Equal sizes make one index valid for both pictures in the loop below.
            ASSERT_EQ(good.argb.size(), ruined.argb.size());
            for (const auto* p : {&good, &ruined}) {
                EXPECT_EQ(p->at(0, 0) >> 24, 0u);
                EXPECT_EQ(p->at(p->width - 1, 0) >> 24, 0u);
            }
            double diff = 0, lumGood = 0, lumRuined = 0;
            int differing = 0, n = 0;
            for (std::size_t i = 0; i < good.argb.size(); ++i) {
                const auto a = good.argb[i], b = ruined.argb[i];
                double d = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    d += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
                diff += d;
                // The sum covers four channels. A change of 20 in each of three colours makes 60
                // and is not counted; 21 in each makes 63 and is.
                if (d > 60) ++differing;
                // Brightness is taken only where both are opaque, so the two averages cover the
                // same pixels and premultiplied edges do not pull them down.
                if ((a >> 24) == 255 && (b >> 24) == 255) {
                    lumGood += luminance(a);
                    lumRuined += luminance(b);
                    ++n;
                }
            }
            // A visible change over a good part of the house, and grimier, darker colours.
            EXPECT_GT(differing, static_cast<int>(good.argb.size() / 20));
            // The average is over the whole picture, transparent background included.
            EXPECT_GT(diff / static_cast<double>(good.argb.size()), 10.0);
            // Guards the divisions in the next check.
            ASSERT_GT(n, 0);
            // A good house averaging 120 needs its ruined twin below 102.
            EXPECT_LT(lumRuined / n, lumGood / n * 0.85);
        }
}

TEST_F(ArtTool, SameBytesOnEveryRunWhateverTheThreadCount) {
    const auto again = arttest::freshDir("art-again");
    // One thread here against the tool's default in the shared run; the name filter keeps the
    // repeat short.
    ASSERT_EQ(arttest::runTool(FLIPSTEAD_ART_TOOL, again, "--threads 1 --only hr1"), 0);
    int compared = 0;
    for (const auto& entry : fsys::recursive_directory_iterator(again / "art")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
        const auto rel = fsys::relative(entry.path(), again);
        EXPECT_EQ(arttest::readBytes(entry.path()), arttest::readBytes(out() / rel)) << rel;
        ++compared;
    }
    // The count of 44 also shows that files were really compared, since an empty folder would pass
    // the loop.
    EXPECT_EQ(compared, 4 + 4 * 10);  // hr1c*, hr10c* .. hr19c*
    fsys::remove_all(again);
}

TEST(ArtToolCommandLine, FailsWhenItCannotWrite) {
    const auto dir = arttest::freshDir("art-blocked");
    // A plain file in the way stops the folder from being created whatever rights the user has, so
    // the test holds for root too.
    std::ofstream(dir / "art") << "a file where the folder should be";
    EXPECT_NE(arttest::runTool(FLIPSTEAD_ART_TOOL, dir, "--only buyer"), 0);
    EXPECT_NE(arttest::runTool(FLIPSTEAD_ART_TOOL, dir, "--threads 0"), 0);
    fsys::remove_all(dir);
}

}  // namespace
