// Building the leaderboard screen from 100 rows, each with a flag and an avatar to fetch.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/profile/leaderboard_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"

static void BM_LeaderboardFrom100RowsWithFlagsAndAvatars(benchmark::State& state) {
    eng::Log::setEcho(false);
    // The process id in the name keeps two runs at the same time from sharing, or deleting, each
    // other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("fs-bench-board-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A PNG header is all the avatar fetch reads before handing the picture on.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0,    0,   0,   64,  0,    0,    0,    64,   8, 6, 0, 0,  0};
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before any frame can fetch it.
    std::ofstream(dir / "avatar.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);

    eng::World world;
    world.makeCurrent();
    auto* wallet = world.createObject("Managers")->AddComponent<game::PlayerDataWarehouse>();
    const char* countries[] = {"US", "NL", "DE", "FR", "GB", "JP", "BR", ""};
    for (int i = 0; i < 100; ++i) {
        game::PlayerLeaderboardEntry e;
        e.Position = i;
        e.DisplayName = "Player Number " + std::to_string(i);
        e.PlayFabId = "id" + std::to_string(i);
        // Falls by 997 a row, from 1000000 at Position 0 to 901297 at Position 99, so the scores
        // agree with the order of the positions.
        e.StatValue = 1000000 - 997 * i;
        e.Profile.AvatarUrl = "file://" + (dir / "avatar.png").string();
        e.Profile.Statistics = {{"SoldHouses", 1500 - i}};
        e.Profile.Locations = {{countries[i % 8]}};
        wallet->globalLeaderboardData.push_back(e);
    }
    // The player's own entry is a copy of row 42, so the same player also stands among the
    // hundred.
    wallet->currentPlayerGlobalLeaderboard = {wallet->globalLeaderboardData[42]};
    eng::Object* screen = world.Instantiate(*world.prefab("Leaderboard"));
    screen->SetActive(true);
    auto* board = screen->GetComponent<game::LeaderboardManager>();
    // Runs the new screen's first frame before the timing starts.
    world.frame(1.0 / 30);
    for (auto _ : state) {
        board->UnloadLeaderboard(true);
        world.frame(1.0 / 30);  // the avatars arrive
    }
    // Checked after the loop, so it speaks for the last pass: index has to match the 100 entries
    // stored above.
    if (board->index != 100) state.SkipWithError("the rows were not built");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LeaderboardFrom100RowsWithFlagsAndAvatars)->Unit(benchmark::kMillisecond);
