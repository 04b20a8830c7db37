/*
 * Replaces a file's content in one step by writing a temporary file beside it and renaming that
 * over the target. The order matters: the text is written, synced and closed before the rename,
 * and the folder is synced last. Errors up to the rename remove the temporary file and are thrown
 * with the system's reason.
 */
#include "engine/atomic_file.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

namespace eng {

namespace fs = std::filesystem;

namespace {
// Reads the global errno, so it has to run before another system call can change it.
std::string errnoText() { return std::strerror(errno); }
}  // namespace

// The suffix keeps the temporary file in the target's folder, as rename cannot cross file systems.
fs::path atomicTempPath(const fs::path& file) { return fs::path(file.string() + ".tmp"); }

void writeAtomically(const fs::path& file, const std::string& text) {
    const fs::path tmp = atomicTempPath(file);
    // A bare file name has no parent, but the folder must still be opened for syncing.
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw std::runtime_error(fmt::format("cannot create {}: {}", dir.string(), ec.message()));

    // Owner-only: these files hold the player's e-mail, names and the like.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(fmt::format("cannot create {}: {}", tmp.string(), errnoText()));
    auto fail = [&](const std::string& what) {
        // Saved first because close and unlink may overwrite errno.
        const std::string reason = errnoText();
        ::close(fd);
        ::unlink(tmp.c_str());
        throw std::runtime_error(fmt::format("{} {}: {}", what, tmp.string(), reason));
    };
    // write may take fewer bytes than asked: after 4 of 10, the next round starts at offset 4. An
    // interrupted call is repeated.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    // Without this, a crash could leave the new name pointing at missing data.
    if (::fsync(fd) != 0) fail("cannot sync");
    if (::close(fd) != 0) {
        const std::string reason = errnoText();
        ::unlink(tmp.c_str());
        throw std::runtime_error(fmt::format("cannot close {}: {}", tmp.string(), reason));
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const std::string reason = errnoText();
        ::unlink(tmp.c_str());
        throw std::runtime_error(fmt::format("cannot rename {} to {}: {}", tmp.string(), file.string(), reason));
    }
    // The rename is durable only once the folder itself is synced.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) throw std::runtime_error(fmt::format("cannot open {}: {}", dir.string(), errnoText()));
    const bool synced = ::fsync(dfd) == 0;
    const std::string reason = synced ? "" : errnoText();
    ::close(dfd);
    if (!synced) throw std::runtime_error(fmt::format("cannot sync {}: {}", dir.string(), reason));
}


}  // namespace eng
