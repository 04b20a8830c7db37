// Loading a portfolio of 1,000 sales and showing it: the stored "p" parsed, a row built for
// every sale on the game's portfolio screen, and the frame that lays the screen out.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/sales/portfolio_logic.hpp"
#include "game/sales/transaction_logic.hpp"
#include "platform/sdl/text_measurer.hpp"

namespace {

// The four lists run in parallel: index i is the same sale in each, so they must grow together.
// Sale 10 is 110 Maple Avenue, bought at 150370, repaired for 40110 and sold at 230530. The class
// that later loads the text also writes it here.
std::string storedPortfolio(int sales) {
    game::PortfolioLogic source;
    for (int i = 0; i < sales; ++i) {
        source.address.push_back(std::to_string(100 + i) + " Maple Avenue");
        source.buyPrices.push_back(150000 + 37 * i);
        source.repairs.push_back(40000 + 11 * i);
        source.sellPrices.push_back(230000 + 53 * i);
    }
    return source.ToStoredText();
}

void BM_LoadAndShowPortfolio(benchmark::State& state) {
    eng::Log::setEcho(false);
    const std::string stored = storedPortfolio(static_cast<int>(state.range(0)));
    eng::World world;
    world.makeCurrent();
    plat::sdl::FontTextMeasurer::install(world);
    eng::Object* canvas = world.createObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    for (auto _ : state) {
        state.PauseTiming();
        eng::Object* screen = world.Instantiate(*world.prefab("Portfolio"), canvas);
        // Inactive through the untimed frame, so that showing the screen falls to the timed frame
        // after SetActive(true).
        screen->SetActive(false);
        world.frame(1.0 / 30);
        auto* portfolio = screen->GetComponent<game::PortfolioLogic>();
        state.ResumeTiming();

        if (!portfolio->LoadStoredText(stored)) state.SkipWithError("the stored portfolio did not load");
        portfolio->Refresh();
        screen->SetActive(true);
        world.frame(1.0 / 30);

        state.PauseTiming();
        const auto rows = screen->GetComponentsInChildren<game::TransactionLogic>(false).size();
        if (rows != static_cast<size_t>(state.range(0))) state.SkipWithError("not every sale has its row");
        // The screen is torn down while the timer is paused, and the next pass starts with a new
        // one.
        world.Destroy(screen);
        world.frame(1.0 / 30);
        // The timer has to be running at the end of the body, because the next pass begins by
        // pausing it.
        state.ResumeTiming();
    }
    // Counts sales, not passes: 50 passes over 1000 sales make 50000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadAndShowPortfolio)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
