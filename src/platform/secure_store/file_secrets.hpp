#pragma once
// The owner-only file: one JSON object in the data folder, mode 0600, replaced whole on every
// change and removed once it holds nothing. The fallback where no secret service runs.
#include <filesystem>

#include "platform/secure_store/secret_backend.hpp"

namespace plat {

class FileSecrets final : public SecretBackend {
public:
    explicit FileSecrets(std::filesystem::path file);

    // A file that cannot be parsed counts as empty (and is logged), so the game can sign in anew.
    std::optional<SecretMap> loadAll() override;
    bool store(const std::string& key, const std::string& value) override;
    bool erase(const std::string& key) override;

private:
    void ensureLoaded();
    bool save();

    std::filesystem::path file_;
    bool loaded_ = false;
    SecretMap values_;
};

}  // namespace plat
