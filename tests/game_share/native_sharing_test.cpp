/*
 * Checks that sharing captures the screen after the current frame, hands the picture to the share
 * sheet, and copes with a failure on either side. ShareWorld gives the sheet two callbacks, one
 * that takes the picture and one that launches the share, both steered by flags the tests flip
 * between shares. Share() just starts the work, so each test runs a frame before it looks at the
 * result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/services/native_sharing.hpp"
#include "platform/share/share_sheet.hpp"

namespace {

namespace fs = std::filesystem;

struct ShareWorld {
    // The process id and the test's name keep the folders of tests running at the same time apart.
    explicit ShareWorld(const std::string& name)
        : dir(fs::temp_directory_path() / ("fs-share-" + std::to_string(::getpid()) + "-" + name)),
          world((fs::remove_all(dir), fs::create_directories(dir / "assets"), fs::create_directories(dir / "data"),
                 eng::World::Options{dir / "assets", dir / "data", false, 1798675200})) {
        eng::Log::setEcho(false);
        eng::Log::clear();
        world.makeCurrent();
        sheet = &world.setService(std::make_unique<plat::ShareSheet>(
            [this](const fs::path& file, std::string& error) {
                // Counted before the failure check, so a capture that fails counts as well.
                ++grabs;
                if (!grabWorks) {
                    error = "the screen is gone";
                    return false;
                }
                // A real file is written because the test looks for it on disk.
                std::ofstream(file, std::ios::binary) << "picture";
                return true;
            },
            [this](const plat::ShareSheet::Shared&) { return launcherWorks; }));
        sharing = world.createObject("Sharing")->AddComponent<game::NativeSharing>();
        sharing->subject = "Subject";
        sharing->ShareMessage = "Message";
        world.frame(1.0 / 30);
    }
    ~ShareWorld() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Must stay above world: members are built in this order, and world's initialiser creates its
    // folders under dir.
    fs::path dir;
    eng::World world;
    plat::ShareSheet* sheet = nullptr;
    game::NativeSharing* sharing = nullptr;
    int grabs = 0;
    bool grabWorks = true, launcherWorks = true;
};

TEST(NativeSharing, TheScreenIsSharedOnceAfterTheFrameAsShareDotPngInTheDataFolder) {
    ShareWorld s("once");
    s.sharing->Share();
    s.sharing->Share();  // a second tap while the first is being prepared
    EXPECT_TRUE(s.sharing->isProcessing);
    EXPECT_EQ(s.grabs, 0) << "the frame is drawn first";
    s.world.frame(1.0 / 30);
    EXPECT_FALSE(s.sharing->isProcessing);
    ASSERT_EQ(s.sheet->shared().size(), 1u);
    const auto& shared = s.sheet->shared()[0];
    EXPECT_EQ(shared.file, s.dir / "data" / "share.png");
    EXPECT_TRUE(fs::exists(shared.file));
    EXPECT_EQ(shared.subject, "Subject");
    EXPECT_EQ(shared.text, "Message");

    s.sharing->Share();
    s.world.frame(1.0 / 30);
    EXPECT_EQ(s.sheet->shared().size(), 2u) << "a finished share lets the next one through";
}

TEST(NativeSharing, AFailedCaptureSharesNothingAndADesktopThatRefusesIsLogged) {
    ShareWorld s("fails");
    s.grabWorks = false;
    s.sharing->Share();
    s.world.frame(1.0 / 30);
    EXPECT_TRUE(s.sheet->shared().empty());
    // The flag has to clear after a failure too, or the next Share() would be ignored.
    EXPECT_FALSE(s.sharing->isProcessing);
    EXPECT_TRUE(eng::Log::contains("Share failed: the screen is gone"));

    s.grabWorks = true;
    s.launcherWorks = false;
    s.sharing->Share();
    s.world.frame(1.0 / 30);
    // The sheet lists the share even though the launcher refused it, so the log is what tells the
    // two apart.
    EXPECT_EQ(s.sheet->shared().size(), 1u);
    EXPECT_TRUE(eng::Log::mentions("Could not share"));
}

}  // namespace
