// Every input kept for a fuzz target, seeds and found crashes alike, run through its entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// The semicolon is part of the macro, so its uses take none. Giving each target its own suffix
// lets all the entries link into this one program.
#define FUZZ_ENTRY(name) extern "C" int fuzz_entry_##name(const std::uint8_t*, std::size_t);
FUZZ_ENTRY(settings)
FUZZ_ENTRY(record_json)
FUZZ_ENTRY(scene)
FUZZ_ENTRY(automation)
FUZZ_ENTRY(backend)
FUZZ_ENTRY(bundle)
FUZZ_ENTRY(http_api)

namespace {

namespace fs = std::filesystem;
using Entry = int (*)(const std::uint8_t*, std::size_t);

// Each name serves three times: as the test parameter, as the folder under corpus/ and as the stem
// of the target's source file, so the three must stay equal.
const std::map<std::string, Entry>& entries() {
    static const std::map<std::string, Entry> all{
        {"settings", fuzz_entry_settings}, {"record_json", fuzz_entry_record_json},
        {"scene", fuzz_entry_scene},       {"automation", fuzz_entry_automation},
        {"backend", fuzz_entry_backend},   {"bundle", fuzz_entry_bundle},
        {"http_api", fuzz_entry_http_api},
    };
    return all;
}

const fs::path kFuzzDir = FLIPSTEAD_FUZZ_DIR;

std::vector<std::uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The two iterators form a range that is read to its end. A file that cannot be opened gives
    // an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, EveryKeptInputRuns) {
    const fs::path corpus = kFuzzDir / "corpus" / GetParam();
    // This stops the test before directory_iterator, which throws on a missing folder.
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(corpus))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory order is unspecified; sorting gives every run the same sequence.
    std::sort(files.begin(), files.end());
    // Without this an empty folder would pass, as the loop would have nothing to check.
    ASSERT_FALSE(files.empty()) << "no seeds in " << corpus;
    const Entry entry = entries().at(GetParam());
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        const auto bytes = bytesOf(f);
        EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
    }
}

// The last argument names each test after its target, so a target name may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(FuzzTargets, Replay,
                         ::testing::Values("settings", "record_json", "scene", "automation", "backend", "bundle",
                                           "http_api"),
                         [](const auto& info) { return info.param; });

// A target added to fuzz/ without a row here would never be replayed.
TEST(Replay, CoversEveryTarget) {
    for (const auto& e : fs::directory_iterator(kFuzzDir)) {
        if (e.path().extension() == ".cpp") {
            EXPECT_TRUE(entries().count(e.path().stem().string())) << e.path();
        }
    }
}

}  // namespace
