/*
 * Keeps a map of named secrets in memory and mirrors it to one JSON file. The first store or erase
 * loads the file, and a change rewrites the file from the whole map, so the map has to be complete
 * before it is saved. A file that cannot be used is renamed out of the way; if that fails, saving
 * is switched off for the life of the object. There is no lock here, so calls have to come one at
 * a time.
 */
#include "platform/secure_store/file_secrets.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/json_text.hpp"
#include "engine/log.hpp"

namespace plat {
namespace {

// Writes a sibling .tmp file and renames it over the target, so a reader finds the old content or
// the new, not a half-written mix. A failure leaves the target as it was.
bool writeOwnerOnly(const std::filesystem::path& file, const std::string& content) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const std::string tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);  // a leftover tmp file may have had other bits
    size_t done = 0;
    bool ok = true;
    // write may take fewer bytes than asked: if 4096 of 5000 go out, the next round offers the
    // remaining 904.
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

FileSecrets::FileSecrets(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<SecretMap> FileSecrets::loadAll() {
    loaded_ = true;
    values_.clear();
    std::error_code ec;
    // False without an error means the file is truly missing, as on a first run. With an error its
    // state is unknown, and it is set aside below.
    if (!std::filesystem::exists(file_, ec) && !ec) return values_;
    std::ifstream in(file_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (!in || ec) {
        setAside("it cannot be read");
        return values_;
    }
    nlohmann::json j;
    try {
        j = eng::parseJsonText<nlohmann::json>(ss.str());
    } catch (const eng::JsonTextError&) {
        // Not the parser's message: it quotes the text, which holds secrets.
        setAside("it is damaged: not valid JSON");
        return values_;
    }
    if (!j.is_object()) {
        setAside("it is damaged: not a JSON object");
        return values_;
    }
    for (const auto& [k, v] : j.items()) {
        if (!v.is_string()) {
            // One bad value rejects the whole file: with {"a":"x","b":5}, a is already loaded and
            // is dropped again, so the store starts empty.
            values_.clear();
            setAside("it is damaged: the value of " + k + " is not a text");
            return values_;
        }
        values_[k] = v.get<std::string>();
    }
    // Tighten a file whose mode was loosened by hand.
    ::chmod(file_.c_str(), 0600);
    return values_;
}

void FileSecrets::setAside(const std::string& reason) {
    std::error_code ec;
    for (int i = 1; i <= 1000; ++i) {
        std::filesystem::path aside(file_.string() + (i == 1 ? ".corrupt" : ".corrupt-" + std::to_string(i)));
        // rename replaces an existing target without asking, so names taken by earlier damaged
        // files are skipped: .corrupt, then .corrupt-2, up to .corrupt-1000.
        if (std::filesystem::exists(aside, ec)) continue;
        std::filesystem::rename(file_, aside, ec);
        if (!ec) {
            problem_ = "The saved sign-in in " + file_.string() + " could not be used (" + reason + "). It was kept as " +
                       aside.string() + ".";
            eng::Log::error("The credential file " + file_.string() + " is unusable (" + reason + "); moved to " +
                            aside.string() + ", starting empty");
            return;
        }
        break;
    }
    // Left where it is, and never written over: it may still hold the player's identity.
    writable_ = false;
    problem_ = "The saved sign-in in " + file_.string() + " could not be used (" + reason + ") and was left as it is.";
    eng::Log::error("The credential file " + file_.string() + " is unusable (" + reason +
                    ") and cannot be moved aside; starting empty, not writing to it");
}

// save writes the map as the whole file, so changing one key before loading would wipe out the
// others.
void FileSecrets::ensureLoaded() {
    if (!loaded_) loadAll();
}

bool FileSecrets::save() {
    if (!writable_) {
        eng::Log::error("Not writing the credential file " + file_.string() + ", which could not be moved aside");
        return false;
    }
    if (values_.empty()) {
        std::error_code ec;
        std::filesystem::remove(file_, ec);
        // remove reports no error for a file that is already gone, so that case counts as success.
        if (!ec) return true;
    } else {
        nlohmann::json j = nlohmann::json::object();
        for (const auto& [k, v] : values_) j[k] = v;
        if (writeOwnerOnly(file_, j.dump())) return true;
    }
    eng::Log::error("The credential file could not be written");
    return false;
}

bool FileSecrets::store(const std::string& key, const std::string& value) {
    ensureLoaded();
    // The value stays in memory even when save fails, and goes out with the next save that works.
    values_[key] = value;
    return save();
}

bool FileSecrets::erase(const std::string& key) {
    ensureLoaded();
    // An absent key needs no write, so this succeeds even when the file may not be written.
    if (!values_.erase(key)) return true;
    return save();
}

}  // namespace plat
