#pragma once
// The owner-only file: one JSON object in the data folder, mode 0600, replaced whole on every
// change and removed once it holds nothing. The fallback where no secret service runs.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/secure_store/secret_backend.hpp"

namespace plat {

class FileSecrets final : public SecretBackend {
public:
    explicit FileSecrets(std::filesystem::path file);

    // A file that cannot be read or parsed is moved aside to "<file>.corrupt" (or
    // ".corrupt-2", ...) and logged, and the store starts empty; if it cannot even be moved,
    // nothing is ever written over it. Either way problem() says so.
    std::optional<SecretMap> loadAll() override;
    bool store(const std::string& key, const std::string& value) override;
    bool erase(const std::string& key) override;

    // What went wrong reading the file, for the player; none when it read well.
    const std::optional<std::string>& problem() const { return problem_; }

private:
    void ensureLoaded();
    bool save();
    void setAside(const std::string& reason);

    std::filesystem::path file_;
    bool loaded_ = false;
    bool writable_ = true;
    SecretMap values_;
    std::optional<std::string> problem_;
};

}  // namespace plat
