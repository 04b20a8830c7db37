#pragma once
// A place that keeps the game's credentials between runs: the desktop's secret service or the
// owner-only file. Calls may wait on another process (a keyring, its unlock prompt), so the
// credential store makes them from its own thread, one at a time.
#include <map>
#include <optional>
#include <string>

namespace plat {

using SecretMap = std::map<std::string, std::string>;

class SecretBackend {
public:
    virtual ~SecretBackend() = default;

    // Every value kept here, or nothing when the place could not be read.
    virtual std::optional<SecretMap> loadAll() = 0;
    virtual bool store(const std::string& key, const std::string& value) = 0;
    // True once the key is gone, also when it was never there.
    virtual bool erase(const std::string& key) = 0;
    // Ends a call that waits on someone else; safe from any thread.
    virtual void cancel() {}
};

}  // namespace plat
