#pragma once
// Shared by the fuzz targets: a scratch folder per target and a quiet log, so a run of a
// million inputs neither fills the disk nor the terminal.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/log.hpp"

namespace fuzzing {

// In memory where the system has such a folder, so the syncs of a save cost little; removed
// again when the process ends normally.
inline std::filesystem::path scratchDir(const std::string& target) {
    static const std::filesystem::path base = [] {
        std::error_code ec;
        return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                             : std::filesystem::temp_directory_path();
    }();
    struct Scratch {
        std::filesystem::path dir;
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    };
    static Scratch scratch{base / ("fs-fuzz-" + std::to_string(::getpid()))};
    auto dir = scratch.dir / target;
    std::filesystem::create_directories(dir);
    return dir;
}

inline void quietLog() {
    static const bool once = [] {
        eng::Log::setEcho(false);
        return true;
    }();
    (void)once;
    eng::Log::clear();
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzing
