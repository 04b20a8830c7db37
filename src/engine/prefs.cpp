/*
 * Stores typed key-value settings in memory and keeps them in a JSON file. The constructor loads
 * the file, setters change the map and mark it unsaved, and save() writes the whole map out when
 * something changed. An unusable file is moved aside and the store starts empty; if it cannot be
 * moved, saving is turned off so the old contents survive. A mutex guards the public reads and
 * writes, while a global pointer names the instance that current() hands out.
 */
#include "engine/prefs.hpp"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/atomic_file.hpp"
#include "engine/json_text.hpp"
#include "engine/log.hpp"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Not an owner: the registered instance must outlive its use through current(), and its destructor
// clears this pointer.
std::atomic<Prefs*> g_current{nullptr};

// File layout: {"format":1,"values":{"key":{"int":1},"key2":{"float":0.5},"key3":{"string":"x"}}}
// Each value carries its kind so an int and a whole float read back as they were set.
constexpr int kFormat = 1;

json floatToJson(float f) {
    // JSON has no non-finite numbers; they are kept as their names.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f < 0 ? "-Infinity" : "Infinity";
    return static_cast<double>(f);  // exact, so it reads back as the same float
}

std::string serialize(const std::map<std::string, Prefs::Value>& values) {
    json out = json::object();
    out["format"] = kFormat;
    json& v = out["values"] = json::object();
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value)) v[key] = {{"int", *i}};
        else if (const float* f = std::get_if<float>(&value)) v[key] = {{"float", floatToJson(*f)}};
        else v[key] = {{"string", std::get<std::string>(value)}};
    }
    // Strings are kept as given; bytes that are not UTF-8 are written as U+FFFD rather
    // than failing the whole save.
    return out.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
}

// Throws std::runtime_error naming what is wrong.
std::map<std::string, Prefs::Value> parse(const std::string& text) {
    json doc;
    try {
        doc = parseJsonText<json>(text);
    } catch (const JsonTextError& e) {
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) throw std::runtime_error("not a JSON object");
    const auto format = doc.find("format");
    // The integer check comes before get<int>, so a format given as "1" or 1.5 is refused rather
    // than converted.
    if (format == doc.end() || !format->is_number_integer() || format->get<int>() != kFormat)
        throw std::runtime_error("unknown format");
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) throw std::runtime_error("no values object");

    std::map<std::string, Prefs::Value> out;
    for (const auto& [key, entry] : values->items()) {
        if (!entry.is_object() || entry.size() != 1)
            throw std::runtime_error(fmt::format("bad entry for key \"{}\"", key));
        // Not `*entry.items().begin()`: that binds to a temporary of the loop proxy.
        const auto first = entry.begin();
        const std::string& kind = first.key();
        const json& v = first.value();
        if (kind == "int" && v.is_number_integer()) {
            // Read as 64 bits first so the range can be checked: 3000000000 is refused here
            // instead of being cut down to some other int.
            const auto n = v.get<std::int64_t>();
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                throw std::runtime_error(fmt::format("int out of range for key \"{}\"", key));
            out.emplace(key, static_cast<int>(n));
        } else if (kind == "float" && v.is_number()) {
            out.emplace(key, static_cast<float>(v.get<double>()));
        } else if (kind == "float" && v.is_string()) {
            // Reads back the names that floatToJson writes for non-finite values; any other text
            // is an error.
            const auto s = v.get<std::string>();
            if (s == "NaN") out.emplace(key, std::numeric_limits<float>::quiet_NaN());
            else if (s == "Infinity") out.emplace(key, std::numeric_limits<float>::infinity());
            else if (s == "-Infinity") out.emplace(key, -std::numeric_limits<float>::infinity());
            else throw std::runtime_error(fmt::format("bad float for key \"{}\"", key));
        } else if (kind == "string" && v.is_string()) {
            out.emplace(key, v.get<std::string>());
        } else {
            throw std::runtime_error(fmt::format("bad entry for key \"{}\"", key));
        }
    }
    return out;
}

}  // namespace

Prefs::Prefs() = default;

// Needs a real path. Only the default constructor leaves file_ empty, and save() takes that to
// mean a store held in memory alone.
Prefs::Prefs(fs::path file) : file_(std::move(file)) {
    if (file_.empty()) throw std::invalid_argument("Prefs: empty file path");
    load();
}

Prefs::~Prefs() {
    // Clears the pointer only if it still names this instance, so destroying an older store does
    // not unregister its replacement.
    if (g_current.load() == this) g_current.store(nullptr);
    flush();
}

// Takes no lock, as it runs from the constructor, before the object can be shared. The same holds
// for setAside().
void Prefs::load() {
    std::error_code ec;
    const fs::path tmp = atomicTempPath(file_);
    if (fs::exists(tmp, ec)) {
        fs::remove(tmp, ec);
        Log::info(fmt::format("Prefs: removed {} left by an interrupted save", tmp.string()));
    }
    // A missing file is a normal first start with no values. If the check itself failed, ec is set
    // and the code goes on, to end in setAside() below.
    if (!fs::exists(file_, ec) && !ec) return;

    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in || ec) {
        setAside("cannot be read");
        return;
    }
    try {
        values_ = parse(text.str());
    } catch (const std::exception& e) {
        setAside(e.what());
    }
}

// Tries name.corrupt, then name.corrupt-2 and so on up to 1000, skipping names already taken so
// earlier rejected files are kept. problem_ receives a message that says where the file went.
void Prefs::setAside(const std::string& reason) {
    values_.clear();
    std::error_code ec;
    for (int i = 1; i <= 1000; ++i) {
        fs::path aside(file_.string() + (i == 1 ? ".corrupt" : fmt::format(".corrupt-{}", i)));
        if (fs::exists(aside, ec)) continue;
        fs::rename(file_, aside, ec);
        if (!ec) {
            Log::error(fmt::format("Prefs: {} is unusable ({}); moved to {}, starting empty", file_.string(), reason,
                                   aside.string()));
            problem_ = fmt::format("The settings in {} could not be used ({}). They were kept as {}.", file_.string(),
                                   reason, aside.string());
            return;
        }
        // Reached only when the rename failed; the search ends and ec keeps the reason for the log
        // line below.
        break;
    }
    // From here on save() refuses to write, since writing would replace the file that could not be
    // moved.
    writable_ = false;
    Log::error(fmt::format("Prefs: {} is unusable ({}) and cannot be moved aside ({}); starting empty, not saving",
                           file_.string(), reason, ec ? ec.message() : "no free name"));
    problem_ = fmt::format("The settings in {} could not be used ({}) and were left as they are; nothing is saved "
                           "over them.",
                           file_.string(), reason);
}

void Prefs::set(const std::string& key, Value v) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // The kind counts as part of the value: replacing int 1 with float 1 is a change and will be
    // saved.
    if (it != values_.end() && it->second.index() == v.index()) {
        // Unchanged values cost no write; NaN is never equal to itself and counts as a change.
        if (it->second == v) return;
    }
    values_[key] = std::move(v);
    unsaved_ = true;
}

// The default covers both a missing key and a value of another kind. Nothing is converted: a
// stored float 2.0 read with getInt gives def. getFloat and getString work the same way.
int Prefs::getInt(const std::string& key, int def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float Prefs::getFloat(const std::string& key, float def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string Prefs::getString(const std::string& key, const std::string& def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

// The argument's type picks the variant alternative, and with it the kind written to the file.
void Prefs::setInt(const std::string& key, int v) { set(key, v); }
void Prefs::setFloat(const std::string& key, float v) { set(key, v); }
void Prefs::setString(const std::string& key, const std::string& v) { set(key, v); }

bool Prefs::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // True for a value of whatever kind, so a typed getter may still answer its default for a key
    // that exists.
    return values_.count(key) != 0;
}

void Prefs::deleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Erasing a key that was not there changes nothing and so causes no write.
    if (values_.erase(key)) unsaved_ = true;
}

void Prefs::deleteAll() {
    std::lock_guard lock(mutex_);
    // Must be tested before the clear; an already empty store has nothing new to save.
    if (!values_.empty()) unsaved_ = true;
    values_.clear();
}

std::optional<Prefs::Value> Prefs::get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // Returns a copy made under the lock, so the caller holds nothing that a later set() could
    // change.
    return it->second;
}

std::vector<std::string> Prefs::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(values_.size());
    // Map order, so the keys come out sorted. The list is a snapshot and may be out of date once
    // the lock is released.
    for (const auto& kv : values_) out.push_back(kv.first);
    return out;
}

bool Prefs::unsaved() const {
    std::lock_guard lock(mutex_);
    return unsaved_;
}

bool Prefs::save() {
    // Held through the file write, so no set() can slip in between serializing and clearing
    // unsaved_ and be lost. Other threads' reads wait for the disk meanwhile.
    std::lock_guard lock(mutex_);
    if (file_.empty()) {
        // With no file there is nothing to write, so the changes count as saved.
        unsaved_ = false;
        return true;
    }
    if (!unsaved_) return true;
    // unsaved_ stays set on this path and after a failed write, so unsaved() keeps reporting the
    // pending changes and a later call tries again.
    if (!writable_) {
        if (!failureLogged_)
            Log::error(fmt::format("Prefs: not saving over {}, which could not be moved aside", file_.string()));
        failureLogged_ = true;
        return false;
    }
    try {
        writeAtomically(file_, serialize(values_));
    } catch (const std::exception& e) {
        // Once per run of failures: flush() retries every frame.
        if (!failureLogged_) Log::error(fmt::format("Prefs: save failed: {}", e.what()));
        failureLogged_ = true;
        return false;
    }
    unsaved_ = false;
    // A success allows the next failure to be logged again.
    failureLogged_ = false;
    return true;
}

void Prefs::setCurrent(Prefs* p) { g_current.store(p); }

Prefs& Prefs::current() {
    // Used while no instance is registered. It has no file, so its values are lost at exit, and
    // they are not carried over when setCurrent() names another store.
    static Prefs fallback;
    Prefs* p = g_current.load();
    return p ? *p : fallback;
}

}  // namespace eng
