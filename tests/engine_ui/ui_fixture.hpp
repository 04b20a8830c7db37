/*
 * Provides the gtest fixture shared by the UI tests: it creates an engine world and its asset
 * folders before a test and removes both afterwards. Tests build a tree with the object helpers,
 * send input with the tap helpers or step, and then inspect components. The helpers use the world,
 * so they work only between SetUp and TearDown.
 */
#pragma once
// A world with its own temporary assets folder and helpers to build UI trees and tap them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/world.hpp"

namespace uitest {

namespace fs = std::filesystem;

struct UiWorld : ::testing::Test {
    // The process id and test name keep test processes running side by side out of each other's
    // files. The name is read during construction, so the fixture can exist only while a test is
    // running.
    fs::path dir = fs::temp_directory_path() / ("fs_ui_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<eng::World> world;

    void SetUp() override {
        eng::Log::setEcho(false);
        // Made up front because writing a file through a stream does not create missing folders.
        for (const char* sub : {"scenes", "prefabs", "animators", "sounds"}) fs::create_directories(dir / sub);
        eng::World::Options o;
        o.assetsDir = dir;
        world = std::make_unique<eng::World>(o);
        world->makeCurrent();
    }
    // The world goes before its folder, so nothing in it outlives the assets it was given. A test
    // may call this and SetUp again to start over.
    void TearDown() override {
        world.reset();
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // load reads it.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    eng::Object* canvas(const std::string& name = "Canvas", int order = 0) {
        eng::Object* c = world->createObject(name);
        c->AddComponent<eng::Canvas>()->sortingOrder = order;
        return c;
    }
    // A child placed by its top-left corner, in the parent's frame.
    eng::Object* box(eng::Object* parent, const std::string& name, eng::Rect r) {
        eng::Object* o = world->createObject(name, parent);
        // With both anchors and the pivot at the corner, the size is taken as it is and the
        // position is the offset between the two top-left corners.
        o->rect.anchorMin = o->rect.anchorMax = {0, 0};
        o->rect.pivot = {0, 0};
        o->rect.size = {r.w, r.h};
        o->localPosition = {r.x, r.y, 0};
        return o;
    }
    // The Image gives the box something to draw and to be hit by rays.
    eng::Object* panel(eng::Object* parent, const std::string& name, eng::Rect r) {
        eng::Object* o = box(parent, name, r);
        o->AddComponent<eng::Image>();
        return o;
    }
    void step(double dt = 1.0 / 30) { world->frame(dt); }
    // A press and release at a point over two frames, as the automation's tap does.
    void tap(eng::Vec2 p) { tapFromTo(p, p); }
    void tapFromTo(eng::Vec2 from, eng::Vec2 to) {
        world->input().queue(eng::PointerEvent{eng::PointerEvent::Down, 0, from});
        step();
        // A plain tap queues no move. Otherwise the move and the release share the second frame,
        // after the press had a frame of its own.
        if (!(from == to)) world->input().queue(eng::PointerEvent{eng::PointerEvent::Move, 0, to});
        world->input().queue(eng::PointerEvent{eng::PointerEvent::Up, 0, to});
        step();
    }
};

}  // namespace uitest
