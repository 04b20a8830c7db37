#pragma once
// Credentials the game keeps between runs (the e-mail sign-in password, the social-network
// long-term token). One file in the data folder, readable and writable by the user alone,
// replaced whole on every change. Values never reach the log; errors name only the key.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace plat {

class SecureStore {
public:
    SecureStore();  // in memory only (tests, runs without a data folder)
    explicit SecureStore(std::filesystem::path file);
    SecureStore(const SecureStore&) = delete;
    SecureStore& operator=(const SecureStore&) = delete;

    std::optional<std::string> get(const std::string& key) const;
    bool has(const std::string& key) const;
    // False when the file could not be written; memory holds the new value either way.
    bool set(const std::string& key, const std::string& value);
    bool remove(const std::string& key);

    const std::filesystem::path& file() const { return file_; }

private:
    void load();
    bool save();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

}  // namespace plat
