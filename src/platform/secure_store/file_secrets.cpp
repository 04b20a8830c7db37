#include "platform/secure_store/file_secrets.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.hpp"

namespace plat {
namespace {

bool writeOwnerOnly(const std::filesystem::path& file, const std::string& content) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const std::string tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);  // a leftover tmp file may have had other bits
    size_t done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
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
    std::ifstream in(file_, std::ios::binary);
    if (!in) return values_;
    std::stringstream ss;
    ss << in.rdbuf();
    const auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!j.is_object()) {
        eng::Log::error("The credential file could not be read; starting empty");
        return values_;
    }
    for (const auto& [k, v] : j.items())
        if (v.is_string()) values_[k] = v.get<std::string>();
    // Tighten a file whose mode was loosened by hand.
    ::chmod(file_.c_str(), 0600);
    return values_;
}

void FileSecrets::ensureLoaded() {
    if (!loaded_) loadAll();
}

bool FileSecrets::save() {
    if (values_.empty()) {
        std::error_code ec;
        std::filesystem::remove(file_, ec);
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
    values_[key] = value;
    return save();
}

bool FileSecrets::erase(const std::string& key) {
    ensureLoaded();
    if (!values_.erase(key)) return true;
    return save();
}

}  // namespace plat
