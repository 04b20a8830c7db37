/*
 * Serves credentials from a map in memory while one worker thread carries changes to the secret
 * service or the file. The worker first reads both places and merges what they hold with changes
 * made meanwhile, then applies queued changes in order until the store is destroyed. mutex_ guards
 * the state both sides share. changed_ announces new work, the opening and finished work alike, so
 * waiters recheck their own condition. Backend calls run with the mutex released, so a slow one
 * does not block readers.
 */
#include "platform/secure_store/secure_store.hpp"

#include <utility>

#include "engine/log.hpp"
#include "platform/secure_store/file_secrets.hpp"
#include "platform/secure_store/secret_service.hpp"

namespace plat {
namespace {

// Quitting waits this long for changes still on their way to the service.
constexpr auto kCloseWait = std::chrono::seconds(5);

}  // namespace

// Open from the start and without a worker: changes stop at values_, and flush returns at once.
SecureStore::SecureStore() : open_(true) {}

SecureStore::SecureStore(std::filesystem::path file) : SecureStore(Connect{}, std::move(file)) {}

SecureStore::SecureStore(Connect connect, std::filesystem::path fallbackFile, std::chrono::milliseconds openWait)
    : file_(std::move(fallbackFile)), openWait_(openWait) {
    // Started in the body, once the members it uses are constructed.
    worker_ = std::thread([this, connect = std::move(connect)] { run(connect); });
}

std::unique_ptr<SecureStore> SecureStore::forDesktop(std::filesystem::path fallbackFile) {
    std::error_code ec;
    // Relative and dotted spellings of one folder give the same scope: data/../data/c.json run
    // from /home/u becomes /home/u/data. Symbolic links are not resolved.
    auto folder = std::filesystem::absolute(fallbackFile, ec).parent_path().lexically_normal().string();
    return std::make_unique<SecureStore>([folder] { return ConnectSecretService(folder); }, std::move(fallbackFile));
}

SecureStore::~SecureStore() {
    if (!worker_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
        // The wait releases the mutex, which the worker needs to finish its changes.
        const bool drained =
            changed_.wait_for(lock, kCloseWait, [this] { return open_ && pending_.empty() && !busy_; });
        if (!drained) {
            eng::Log::error("The credential store gave up on changes the secret service did not take in time");
            // Calls on the service then fail at once, and apply falls back to the file for values
            // still queued.
            if (service_) service_->cancel();
        }
    }
    worker_.join();
}

void SecureStore::run(const Connect& connect) {
    open(connect);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        // Stopping alone does not end the loop: the queue has to be empty first, so late changes
        // are still carried out.
        if (pending_.empty()) return;
        Change next = std::move(pending_.front());
        pending_.pop_front();
        // The change has left the queue but is not kept yet; busy_ stops flush and the destructor
        // from taking an empty queue for finished work.
        busy_ = true;
        lock.unlock();
        const bool ok = apply(next);
        lock.lock();
        busy_ = false;
        failed_ = failed_ || !ok;
        changed_.notify_all();
    }
}

// Runs once on the worker, before a queued change is applied. Values are gathered without the lock
// and published in one locked step, so readers see the store either closed or fully open.
void SecureStore::open(const Connect& connect) {
    auto file = std::make_unique<FileSecrets>(file_);
    SecretMap values = file->loadAll().value_or(SecretMap{});
    SecretBackend* service = nullptr;
    if (connect) {
        // Kept where the destructor can cancel an unlock prompt nobody answers.
        auto connected = connect();
        std::lock_guard lock(mutex_);
        service_ = std::move(connected);
        service = service_.get();
    }
    std::optional<SecretMap> kept = service ? service->loadAll() : std::nullopt;
    std::optional<std::string> problem = file->problem();
    if (service && !kept) {
        eng::Log::error("The desktop's secret service could not be read; what it keeps is not used in this run");
        problem = "The sign-in kept in the desktop's secret service could not be read. Unlock it and start the game "
                  "again to go on with your saved game.";
    }
    if (kept) {
        size_t moved = 0;
        // A value leaves the file only after the service took it; if that fails, it stays in the
        // file. The merge below keeps the file's side: a=1 in the file with a=0 and b=2 in the
        // service gives a=1 and b=2.
        for (const auto& [key, value] : values)
            if (service->store(key, value) && file->erase(key)) ++moved;
        // What the file held is the newer value: it was written while no service ran.
        values.merge(*kept);
        if (moved) eng::Log::info("Moved " + std::to_string(moved) + " credentials from the file into the secret service");
        eng::Log::info("Credentials are kept in the desktop's secret service");
    } else {
        eng::Log::info("Credentials are kept in the owner-only file " + file_.string());
    }

    std::lock_guard lock(mutex_);
    // An unreadable service is dropped for this run, so later changes go to the file and cannot
    // overwrite what it still keeps.
    if (!kept) service_.reset();
    fileStore_ = std::move(file);
    place_ = service_ ? Place::Service : Place::File;
    problem_ = std::move(problem);
    if (problem_) {
        // A value made up before the store had opened must not take the place of one that
        // could not be read.
        for (const auto& key : provisional_)
            std::erase_if(pending_, [&key](const Change& c) { return c.key == key; });
    }
    for (auto& entry : values) {
        const std::string& key = entry.first;  // a named reference: lambdas may not capture a binding
        // A key changed by set or remove before the opening keeps that change. One given by
        // setUnlessStored gives way: its queued write is dropped and the stored value replaces it
        // in memory.
        if (touched_.count(key) && !provisional_.count(key)) continue;
        if (provisional_.count(key))
            std::erase_if(pending_, [&key](const Change& c) { return c.key == key; });
        values_[key] = std::move(entry.second);
    }
    touched_.clear();
    provisional_.clear();
    open_ = true;
    changed_.notify_all();
}

// A value the service refuses but the file takes counts as kept, so flush does not report it as a
// failure.
bool SecureStore::apply(const Change& change) {
    if (!service_) return change.value ? fileStore_->store(change.key, *change.value) : fileStore_->erase(change.key);
    if (!change.value) {
        const bool gone = service_->erase(change.key);
        // The file's erase stands first in the expression, so it runs even when the service
        // failed.
        return fileStore_->erase(change.key) && gone;
    }
    // A copy left in the file from a failed move would come back at the next start.
    if (service_->store(change.key, *change.value)) return fileStore_->erase(change.key);
    eng::Log::error("Keeping " + change.key + " in the owner-only file until the secret service takes it");
    return fileStore_->store(change.key, *change.value);
}

// With the default of 3 seconds, the first get may block that long; once a wait has timed out,
// later reads return at once with what memory holds.
void SecureStore::waitOpen(std::unique_lock<std::mutex>& lock) const {
    if (open_ || gaveUpWaiting_) return;
    if (changed_.wait_for(lock, openWait_, [this] { return open_; })) return;
    // Waiting on every read would stall each frame; the values join in when the service answers.
    gaveUpWaiting_ = true;
    eng::Log::info("The credential store is still opening; going on without the credentials it keeps");
}

std::optional<std::string> SecureStore::get(const std::string& key) const {
    std::unique_lock lock(mutex_);
    waitOpen(lock);
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool SecureStore::has(const std::string& key) const { return get(key).has_value(); }

void SecureStore::change(const std::string& key, std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    queue(key, std::move(value));
}

// Memory is updated first, so a get sees the change before the worker has kept it.
void SecureStore::queue(const std::string& key, std::optional<std::string> value) {
    if (value) values_[key] = *value;
    else values_.erase(key);
    provisional_.erase(key);
    if (!worker_.joinable()) return;
    // Tells open that whatever it finds stored under this key is out of date.
    if (!open_) touched_.insert(key);
    pending_.push_back({key, std::move(value)});
    changed_.notify_all();
}

void SecureStore::set(const std::string& key, const std::string& value) { change(key, value); }

void SecureStore::remove(const std::string& key) { change(key, std::nullopt); }

void SecureStore::setUnlessStored(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    if (open_ && values_.count(key)) return;
    // A kept value may exist that could not be read, so this one is not queued, where it could
    // replace it.
    if (open_ && problem_) {
        values_[key] = value;
        return;
    }
    queue(key, value);
    // Must follow queue, which clears the provisional mark.
    if (!open_) provisional_.insert(key);
}

bool SecureStore::flush() {
    std::unique_lock lock(mutex_);
    // Waits without a time limit, the opening included.
    changed_.wait(lock, [this] { return open_ && pending_.empty() && !busy_; });
    // Reading the flag resets it: after one false, the next flush returns true unless another
    // change has failed.
    return !std::exchange(failed_, false);
}

bool SecureStore::opened() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::optional<std::string> SecureStore::problem() const {
    std::lock_guard lock(mutex_);
    return open_ ? problem_ : std::nullopt;
}

SecureStore::Place SecureStore::place() const {
    std::unique_lock lock(mutex_);
    // Unlike get, this wait is not bounded by openWait_.
    changed_.wait(lock, [this] { return open_; });
    return place_;
}

}  // namespace plat
