// The settings file as a device may hold it after a crash, a full disk or a hand edit.
#include <fstream>

#include "engine/prefs.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = fuzzing::scratchDir("settings");
    fuzzing::quietLog();
    const auto file = dir / "prefs.json";
    std::error_code ec;
    for (const char* leftover : {".tmp", ".corrupt"}) std::filesystem::remove(file.string() + leftover, ec);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    eng::Prefs prefs(file);
    for (const std::string& key : prefs.keys()) {
        (void)prefs.get(key);
        (void)prefs.getInt(key);
        (void)prefs.getFloat(key);
        (void)prefs.getString(key);
    }
    // Whatever was read must survive a save and a read back.
    prefs.setInt("fuzz", 1);
    if (prefs.save()) {
        eng::Prefs again(file);
        if (again.keys() != prefs.keys()) __builtin_trap();
    }
    return 0;
}
