/*
 * Builds a world in a temporary folder and talks to it in JSON lines. A test calls SetUp, writes
 * its scene files, then calls start(), which creates the world, its host and the processor in that
 * order. After that ok() and error() send a line through run() and check which kind of answer came
 * back.
 */
#pragma once
// A world from scene files in a temporary assets folder, driven through the command processor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/automation/command_processor.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"

namespace autotest {

struct ProcessorTest : ::testing::Test {
    // Process id and test name keep test processes that run at the same time out of each other's
    // files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("fs_auto_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<eng::Prefs> prefs;
    // The fixed seed makes random results repeat from run to run.
    eng::Random random{7};
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::automation::WorldHost> host;
    std::unique_ptr<eng::automation::CommandProcessor> proc;

    void SetUp() override {
        eng::Log::setEcho(false);
        eng::Log::clear();
        std::filesystem::create_directories(dir / "scenes");
        prefs = std::make_unique<eng::Prefs>(dir / "prefs.json");
        eng::Prefs::setCurrent(prefs.get());
        eng::Random::setCurrent(&random);
    }
    // Goes backwards through start(), as the processor was built on the host and the host on the
    // world. The current pointers are cleared before prefs is freed, so they never point at a dead
    // object.
    void TearDown() override {
        proc.reset();
        host.reset();
        world.reset();
        eng::Prefs::setCurrent(nullptr);
        eng::Random::setCurrent(nullptr);
        prefs.reset();
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    void start(const std::string& scene) {
        eng::World::Options o;
        o.assetsDir = dir;
        world = std::make_unique<eng::World>(o);
        world->loadSceneNow(scene);
        host = std::make_unique<eng::automation::WorldHost>(*world, prefs.get());
        proc = std::make_unique<eng::automation::CommandProcessor>(*host);
    }
    // One command as a line, its answer parsed back, as a tool sees it.
    eng::Json run(const std::string& line) {
        std::string answer = proc->handleLine(line);
        // A line break inside an answer would look like two answers to a reader that goes line by
        // line.
        EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
        return eng::Json::parse(answer);
    }
    // The default is false, so an answer without "ok" fails here; error() uses true for the same
    // reason.
    eng::Json ok(const std::string& line) {
        eng::Json a = run(line);
        EXPECT_EQ(a.value("ok", false), true) << line << " -> " << a.dump();
        return a;
    }
    std::string error(const std::string& line) {
        eng::Json a = run(line);
        EXPECT_EQ(a.value("ok", true), false) << line << " -> " << a.dump();
        return a.value("error", std::string());
    }
};

}  // namespace autotest
