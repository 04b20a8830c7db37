#pragma once
// Helpers of the asset tests: run a tool into a fresh folder and read the listing in docs/art.md.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace arttest {

namespace fsys = std::filesystem;

inline fsys::path freshDir(const std::string& name) {
    auto dir = fsys::temp_directory_path() / ("flipstead-" + name + "-" + std::to_string(::getpid()));
    fsys::remove_all(dir);
    fsys::create_directories(dir);
    return dir;
}

inline int runTool(const std::string& tool, const fsys::path& out, const std::string& extra = "") {
    const std::string cmd = "'" + tool + "' '" + out.string() + "' " + extra + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

inline std::vector<std::uint8_t> readBytes(const fsys::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Listed {
    std::string file;
    int width = 0, height = 0;
    int sliceBorder = 0;  // 0: not a sliced piece
};

// Rows "| `key` | file | WxH |" of docs/art.md, with the slice border of sliced pieces as a
// fourth cell; the sound table has no size and maps to 0x0.
inline std::map<std::string, Listed> docListing() {
    std::ifstream f(fsys::path(FLIPSTEAD_SOURCE_DIR) / "docs" / "art.md");
    std::map<std::string, Listed> out;
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream ss(line.substr(1));
        std::string cell;
        while (std::getline(ss, cell, '|')) {
            const auto a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        if (cells.size() < 3) continue;
        Listed l;
        l.file = cells[1];
        if (auto x = cells[2].find('x'); x != std::string::npos) {
            l.width = std::atoi(cells[2].substr(0, x).c_str());
            l.height = std::atoi(cells[2].substr(x + 1).c_str());
            if (cells.size() > 3) l.sliceBorder = std::atoi(cells[3].c_str());
        }
        out[cells[0].substr(1, cells[0].size() - 2)] = l;
    }
    return out;
}

inline std::vector<std::string> houseKeys() {
    std::vector<std::string> keys;
    for (const char* c : {"g", "r"})
        for (int level = 1; level <= 20; ++level)
            for (int colour = 1; colour <= 4; ++colour)
                keys.push_back(std::string("h") + c + std::to_string(level) + "c" + std::to_string(colour));
    return keys;
}

}  // namespace arttest
