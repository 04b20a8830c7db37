/*
 * Appends data changes to one file as checksummed binary records and reads them back after a
 * restart. The constructor opens and locks the file, recover walks the records from the front to
 * find salt_ and end_, and append writes at end_ under that salt. startRound sends end_ back to 0
 * with a new salt once the records are no longer needed. recover has to run before the first
 * append, which would otherwise write over the held round from offset 0. Nothing here guards
 * salt_, end_ and buffer_, so calls must not overlap.
 */
#include "backend/data_journal.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>

#include "backend/errors.hpp"

namespace backend {
namespace {

constexpr std::uint32_t kMagic = 0x4653444a;  // "JDSF"
// Offsets within a header: magic 0, length 4, salt 8, checksum 16; the payload starts at 20.
constexpr std::size_t kHeaderBytes = 20;       // magic, length, salt, checksum
// Space taken up front, so that syncing an append within it changes no file size.
constexpr off_t kPreallocatedBytes = 8 << 20;
// A record longer than this is not one we wrote: no change of a player comes near it.
constexpr std::uint32_t kMaxRecordBytes = 64u << 20;

// CRC-32C: the processor's own instruction where it has one, eight bytes at a time; a
// journal's every byte goes through it on the writer.
const std::array<std::uint32_t, 256>& crcTable() {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // One step per bit, low bit first. For i = 128, seven shifts leave 1 and the eighth
            // gives 0x82F63B78.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0x82F63B78u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Takes and returns the running value without the inversions, so crcWords can pass it a tail
// midway.
std::uint32_t crcBytes(const char* data, std::size_t n, std::uint32_t crc) {
    const auto& t = crcTable();
    for (std::size_t i = 0; i < n; ++i) crc = t[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return crc;
}

#if defined(__x86_64__)
// Only this function is built for SSE4.2, so it may run only after crc32c has seen that the
// processor has it.
__attribute__((target("sse4.2"))) std::uint32_t crcWords(const char* data, std::size_t n, std::uint32_t crc) {
    std::uint64_t c = crc;
    for (; n >= 8; n -= 8, data += 8) {
        std::uint64_t word = 0;
        // Copied because the data need not lie on an eight-byte boundary.
        std::memcpy(&word, data, 8);
        c = __builtin_ia32_crc32di(c, word);
    }
    // The 0 to 7 bytes left over go through the table: the 12 header bytes are one word and four
    // single bytes.
    return crcBytes(data, n, static_cast<std::uint32_t>(c));
}
#endif

// The inversions on the way in and out cancel between calls, so passing one call's result as the
// next one's crc gives the checksum of both pieces joined.
std::uint32_t crc32c(const char* data, std::size_t n, std::uint32_t crc = 0) {
    crc = ~crc;
#if defined(__x86_64__)
    static const bool instruction = __builtin_cpu_supports("sse4.2");
    if (instruction) return ~crcWords(data, n, crc);
#endif
    return ~crcBytes(data, n, crc);
}

// Bytes go out in the machine's own order and at the width of T, so changing a field's type
// changes the file format.
template <typename T>
void put(std::string& out, T v) {
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    out.append(bytes, sizeof v);
}

void putText(std::string& out, const std::string& s) {
    put(out, static_cast<std::uint32_t>(s.size()));
    out += s;
}

// Reads a record's payload; false at the first byte that does not fit.
class Reader {
public:
    Reader(const char* p, std::size_t n) : p_(p), end_(p + n) {}
    template <typename T>
    bool get(T& v) {
        if (static_cast<std::size_t>(end_ - p_) < sizeof v) return false;
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        return true;
    }
    bool getText(std::string& s) {
        std::uint32_t n = 0;
        // The length is held against the bytes left before anything is allocated, so a damaged one
        // costs nothing.
        if (!get(n) || static_cast<std::size_t>(end_ - p_) < n) return false;
        s.assign(p_, n);
        p_ += n;
        return true;
    }
    bool done() const { return p_ == end_; }

private:
    const char* p_;
    const char* end_;
};

// decode reads these fields in the same order; a change to one needs the same change to the other.
void encode(const DataChange& c, std::string& out) {
    // Bit 1 is public, bit 2 a kept reply: a public change with a reply has flags 3.
    const std::uint8_t flags = (c.update.permission == Permission::Public ? 1 : 0) | (c.kept ? 2 : 0);
    put(out, flags);
    put(out, c.update.nowMs);
    putText(out, c.playerId);
    put(out, static_cast<std::uint32_t>(c.update.remove.size()));
    for (const auto& key : c.update.remove) putText(out, key);
    put(out, static_cast<std::uint32_t>(c.update.set.size()));
    for (const auto& [key, value] : c.update.set) {
        putText(out, key);
        putText(out, value);
    }
    if (c.kept) {
        putText(out, c.kept->requestKey);
        putText(out, c.kept->reply);
        put(out, c.kept->expiresMs);
    }
}

// Expects a fresh c, since keys are added to its lists; on false c may be half filled and must be
// dropped.
bool decode(const char* p, std::size_t n, DataChange& c) {
    Reader r(p, n);
    std::uint8_t flags = 0;
    std::uint32_t count = 0;
    if (!r.get(flags) || !r.get(c.update.nowMs) || !r.getText(c.playerId) || !r.get(count)) return false;
    c.update.permission = flags & 1 ? Permission::Public : Permission::Private;
    // The count reserves no space: one that is too large fails at the first text that does not
    // fit.
    for (std::uint32_t i = 0; i < count; ++i)
        if (!r.getText(c.update.remove.emplace_back())) return false;
    if (!r.get(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto& [key, value] = c.update.set.emplace_back();
        if (!r.getText(key) || !r.getText(value)) return false;
    }
    if (flags & 2) {
        c.kept.emplace();
        if (!r.getText(c.kept->requestKey) || !r.getText(c.kept->reply) || !r.get(c.kept->expiresMs)) return false;
    }
    // Bytes left over mean the payload is not one encode made.
    return r.done();
}

// Zero is left out because recover uses it for "no record seen yet".
std::uint64_t newSalt() {
    std::random_device random;
    std::uint64_t salt = 0;
    while (salt == 0) salt = (std::uint64_t{random()} << 32) ^ random();
    return salt;
}

}  // namespace

DataJournal::DataJournal(std::string path) : path_(std::move(path)), salt_(newSalt()) {
    // The mode counts only when the file is created; an existing one is narrowed below.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) fail("the file cannot be opened", errno);
    // The destructor does not run for a constructor that throws, so the descriptor is closed here.
    try {
        // Its changes are the store's own until they reach the database: no other store may
        // journal, or read past, the same database meanwhile, in this process or another.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) throw StorageFailure({path_, "the file is in use by another store"});
            fail("the file cannot be locked", errno);
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) fail("the file cannot be read", errno);
        // Takes away group and other rights: 0644 becomes 0600.
        if (st.st_mode & 077) ::fchmod(fd_, st.st_mode & 0700);
        if (st.st_size < kPreallocatedBytes) {
            // Returns its error instead of setting errno. Bytes already in the file stay, and
            // added ones read as zero, which recover takes for the end.
            const int error = ::posix_fallocate(fd_, 0, kPreallocatedBytes);
            // A file system that cannot reserve space still takes the appends, only slower to sync.
            if (error == ENOSPC) fail("the disk is full", error);
        }
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

DataJournal::~DataJournal() {
    if (fd_ >= 0) ::close(fd_);
}

void DataJournal::fail(const std::string& what, int error) const {
    throw StorageFailure({path_, what + " (" + std::strerror(error) + ")"});
}

std::vector<DataChange> DataJournal::recover() {
    std::vector<DataChange> changes;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail("the file cannot be read", errno);
    std::string file(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < file.size()) {
        const ssize_t n = ::pread(fd_, file.data() + got, file.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("the file cannot be read", errno);
        // The file turned out shorter than its stated size; only what was read is parsed.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    file.resize(got);
    std::size_t at = 0;
    std::uint64_t round = 0;
    while (file.size() - at >= kHeaderBytes) {
        std::uint32_t magic = 0, length = 0, checksum = 0;
        std::uint64_t salt = 0;
        std::memcpy(&magic, file.data() + at, 4);
        std::memcpy(&length, file.data() + at + 4, 4);
        std::memcpy(&salt, file.data() + at + 8, 8);
        std::memcpy(&checksum, file.data() + at + 16, 4);
        // The loop condition has made sure of a whole header, so the subtraction cannot wrap.
        if (magic != kMagic || length > kMaxRecordBytes || file.size() - at - kHeaderBytes < length) break;
        // After a round of 120-byte records, a new round with one such record is followed at 120
        // by an old one whose checksum still holds; only the salt tells them apart.
        if (round != 0 && salt != round) break;  // left behind by an earlier round
        const char* payload = file.data() + at + kHeaderBytes;
        // Covers length and salt, then the payload; the magic was compared already.
        if (crc32c(payload, length, crc32c(file.data() + at + 4, 12)) != checksum) break;
        DataChange change;
        if (!decode(payload, length, change)) break;
        round = salt;
        changes.push_back(std::move(change));
        at += kHeaderBytes + length;
    }
    if (round != 0) {
        // Later appends must carry the same salt, or the next recover would stop where they begin.
        salt_ = round;
        end_ = at;
    } else {
        startRound();
    }
    return changes;
}

void DataJournal::append(const std::vector<const DataChange*>& changes) {
    buffer_.clear();
    for (const DataChange* c : changes) {
        const std::size_t head = buffer_.size();
        buffer_.append(kHeaderBytes, '\0');
        encode(*c, buffer_);
        const auto length = static_cast<std::uint32_t>(buffer_.size() - head - kHeaderBytes);
        // Taken only after encode, which may move the buffer as it grows.
        char* h = buffer_.data() + head;
        std::memcpy(h, &kMagic, 4);
        std::memcpy(h + 4, &length, 4);
        std::memcpy(h + 8, &salt_, 8);
        const std::uint32_t checksum = crc32c(h + kHeaderBytes, length, crc32c(h + 4, 12));
        std::memcpy(h + 16, &checksum, 4);
    }
    std::size_t written = 0;
    while (written < buffer_.size()) {
        // A write may take only part of the buffer; the loop goes on from there.
        const ssize_t n = ::pwrite(fd_, buffer_.data() + written, buffer_.size() - written,
                                   static_cast<off_t>(end_ + written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(errno == ENOSPC ? "the disk is full" : "the disk could not write the file", errno);
        written += static_cast<std::size_t>(n);
    }
    if (::fdatasync(fd_) != 0) fail("the disk could not write the file", errno);
    // Moved only after the sync, so after a failure the next append writes over the same place.
    end_ += buffer_.size();
}

// Writes nothing: old records stay until appends cover them, and recover still reads them until
// the first one does.
void DataJournal::startRound() {
    salt_ = newSalt();
    end_ = 0;
}

}  // namespace backend
