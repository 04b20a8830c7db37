// flipstead: the game. See --help.
#include <csignal>
#include <exception>
#include <iostream>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/log.hpp"
#include "game_app.hpp"
#include "launch_options.hpp"

namespace {

void onStopSignal(int) { flipstead::GameApp::requestStop(); }

void installSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a blocking read of commands ends, and the game quits cleanly
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A controlling tool that goes away must not kill the game before it saves.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = flipstead::parseCommandLine(argc, argv);
    if (auto* code = std::get_if<int>(&parsed)) return *code;
    // The log goes to standard error: standard output carries the automation answers.
    spdlog::set_default_logger(spdlog::stderr_color_mt("flipstead"));
    eng::Log::setVerbose(std::get<flipstead::LaunchOptions>(parsed).verbose);
    installSignals();
    try {
        flipstead::GameApp app(std::get<flipstead::LaunchOptions>(std::move(parsed)));
        return app.run();
    } catch (const std::exception& e) {
        std::cerr << "flipstead: " << e.what() << "\n";
        return 1;
    }
}
