#pragma once
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

// The local settings store: int, float and string values by key, kept in a JSON file in
// the data folder.
//
// Saving: changes are held in memory and written by flush(), which the World calls at the
// end of every frame and at pause and quit, so a burst of changes in one frame costs one
// write. save() (and the static Save()) write at once; the destructor flushes too.
// A write goes to "<file>.tmp", is synced, renamed over the file and the folder synced, so
// a crash at any point leaves the last complete save in place. A failed write is logged
// once and retried on the next flush.
//
// Loading: a leftover "<file>.tmp" (an interrupted save) is removed. A file that cannot be
// read or parsed is renamed to "<file>.corrupt" (or ".corrupt-2", ...), logged as an error,
// and the store starts empty; if it cannot even be moved aside the store never writes, so
// nothing overwrites it. Either way problem() says so.
//
// Each key has one kind at a time; setting another kind replaces it. Reading a key as
// another kind, or a missing key, answers the default.
class Prefs {
public:
    using Value = std::variant<int, float, std::string>;

    Prefs();  // in memory only: reads and writes no file
    explicit Prefs(std::filesystem::path file);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    void setInt(const std::string& key, int v);
    void setFloat(const std::string& key, float v);
    void setString(const std::string& key, const std::string& v);
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    // The value of any kind, for tools that do not know it in advance.
    std::optional<Value> get(const std::string& key) const;
    std::vector<std::string> keys() const;  // sorted

    // Writes now if anything changed since the last write; false if the write failed.
    bool save();
    // End-of-frame hook: save() when something changed.
    void flush() { save(); }
    bool unsaved() const;
    const std::filesystem::path& file() const { return file_; }
    // For the player when the file could not be used at load: what happened to it.
    const std::optional<std::string>& problem() const { return problem_; }

    // The store behind the static forwards; nullptr goes back to a process-wide in-memory one.
    static void setCurrent(Prefs* p);
    static Prefs& current();

    static int GetInt(const std::string& key, int def = 0) { return current().getInt(key, def); }
    static float GetFloat(const std::string& key, float def = 0.0f) { return current().getFloat(key, def); }
    static std::string GetString(const std::string& key, const std::string& def = "") {
        return current().getString(key, def);
    }
    static void SetInt(const std::string& key, int v) { current().setInt(key, v); }
    static void SetFloat(const std::string& key, float v) { current().setFloat(key, v); }
    static void SetString(const std::string& key, const std::string& v) { current().setString(key, v); }
    static bool HasKey(const std::string& key) { return current().hasKey(key); }
    static void DeleteKey(const std::string& key) { current().deleteKey(key); }
    static void DeleteAll() { current().deleteAll(); }
    static void Save() { current().save(); }

private:
    void load();
    void setAside(const std::string& reason);
    void set(const std::string& key, Value v);

    std::filesystem::path file_;  // empty: in memory only
    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
    bool unsaved_ = false;
    bool writable_ = true;
    bool failureLogged_ = false;
    std::optional<std::string> problem_;
};

}  // namespace eng
