#pragma once
// Credentials the game keeps between runs (the e-mail sign-in password, the social-network
// long-term token, the device id). They live in the desktop's secret service where one runs and
// in an owner-only file of the data folder otherwise; values left in that file move into the
// service once there is one. Reads come from memory; changes are kept from a thread of the
// store's own, so the main thread never waits on the service. Values never reach the log.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/secure_store/secret_backend.hpp"

namespace plat {

class FileSecrets;

class SecureStore {
public:
    // The secret service, or nothing when none is running.
    using Connect = std::function<std::unique_ptr<SecretBackend>()>;
    enum class Place { Memory, File, Service };

    SecureStore();  // in memory only (tests, runs without a data folder)
    explicit SecureStore(std::filesystem::path file);  // the owner-only file alone
    // `openWait` bounds how long a first read waits for the service to answer.
    SecureStore(Connect connect, std::filesystem::path fallbackFile,
                std::chrono::milliseconds openWait = std::chrono::seconds(3));
    // The desktop's secret service for the data folder of `fallbackFile`, else that file.
    static std::unique_ptr<SecureStore> forDesktop(std::filesystem::path fallbackFile);
    ~SecureStore();  // keeps what is still queued, waiting a few seconds at most
    SecureStore(const SecureStore&) = delete;
    SecureStore& operator=(const SecureStore&) = delete;

    std::optional<std::string> get(const std::string& key) const;
    bool has(const std::string& key) const;
    void set(const std::string& key, const std::string& value);
    void remove(const std::string& key);
    // Like set, but a value the store turns out to hold once it has opened wins, so a value
    // made up while the service was slow to answer never replaces a kept one. When what was
    // kept could not be read (problem()), the value lives in memory for this run only.
    void setUnlessStored(const std::string& key, const std::string& value);

    // Waits until every change so far is kept; false when one since the last flush could not be.
    bool flush();
    // Where the values live, once the store has opened.
    Place place() const;
    // Without waiting: whether the store has opened, and what could not be read when it did
    // (a damaged file, set aside; a secret service that would not answer), for the player.
    bool opened() const;
    std::optional<std::string> problem() const;

private:
    struct Change {
        std::string key;
        std::optional<std::string> value;  // none: removed
    };

    void run(const Connect& connect);
    void open(const Connect& connect);
    bool apply(const Change& change);
    void change(const std::string& key, std::optional<std::string> value);
    void queue(const std::string& key, std::optional<std::string> value);  // mutex_ held
    void waitOpen(std::unique_lock<std::mutex>& lock) const;

    const std::filesystem::path file_;
    const std::chrono::milliseconds openWait_{0};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    SecretMap values_;
    std::set<std::string> touched_;  // changed here before the store had opened
    std::set<std::string> provisional_;  // set unless stored, before the store had opened
    std::deque<Change> pending_;
    bool open_ = false;
    mutable bool gaveUpWaiting_ = false;
    bool busy_ = false;
    bool failed_ = false;
    std::optional<std::string> problem_;
    bool stopping_ = false;
    Place place_ = Place::Memory;

    // Used by the worker alone, but for cancel() from the destructor.
    std::unique_ptr<SecretBackend> service_;
    std::unique_ptr<FileSecrets> fileStore_;
    std::thread worker_;
};

}  // namespace plat
