/*
 * Puts a thin layer between SQLite and the default VFS, so that opens and writes can be made to
 * fail. install() registers the layer, SQLite then calls xOpen for each file, and xOpen hands back
 * kMethods, whose functions forward to the real file stored behind ours. Only xOpen and xWrite ask
 * mode() for the current fault; the other calls pass straight through in every mode. install() has
 * to run before a database is opened, since connections already open keep the VFS they started
 * with.
 */
#include "storage_faults/fault_vfs.hpp"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <utility>

namespace faultvfs {
namespace {

// Atomic because a test may switch the mode while another thread is inside a SQLite call.
std::atomic<Mode> g_mode{Mode::Working};
std::string g_control;
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs{};

// A control file, once named, takes precedence over g_mode. It is opened afresh on each call, so a
// change counts from the next open or write; a missing or empty file leaves the word empty and
// ends as Working.
Mode mode() {
    if (g_control.empty()) return g_mode.load();
    std::ifstream in(g_control);
    std::string word;
    in >> word;
    if (word == "full") return Mode::Full;
    if (word == "readonly") return Mode::ReadOnly;
    return Mode::Working;
}

struct File {
    // Must stay the first member: SQLite only knows the sqlite3_file pointer, and the casts to
    // File rely on both having the same address.
    sqlite3_file base;
    sqlite3_file* real;  // lives right after this struct
};
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int xClose(sqlite3_file* f) {
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return real(f)->pMethods->xRead(real(f), p, n, off); }
// The fault is returned before the real file is touched, so a refused write leaves no partial data
// behind.
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    switch (mode()) {
        case Mode::Full: return SQLITE_FULL;
        case Mode::ReadOnly: return SQLITE_READONLY;
        case Mode::Working: break;
    }
    return real(f)->pMethods->xWrite(real(f), p, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p) { return real(f)->pMethods->xFetch(real(f), off, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return real(f)->pMethods->xUnfetch(real(f), off, p); }

const sqlite3_io_methods kMethods{3,        xClose,      xRead,       xWrite,    xTruncate,          xSync,
                                  xFileSize, xLock,      xUnlock,     xCheckReservedLock, xFileControl,
                                  xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
                                  xShmUnmap, xFetch,     xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose after xOpen, even a failed one, whenever pMethods is set, so it stays
    // null until the real open has set its own.
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // A read-only disk: what SQLite does when the file opens for reading only.
    if (mode() == Mode::ReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
        // Only the access bits change: READWRITE|CREATE (2|4) becomes READONLY (1), while the file
        // type bits stay. CREATE has to go too, as it is only valid together with READWRITE.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    if (file->real->pMethods) file->base.pMethods = &kMethods;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int sync) { return g_real->xDelete(g_real, name, sync); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void xDlError(sqlite3_vfs*, int n, char* msg) { g_real->xDlError(g_real, n, msg); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int xGetLastError(sqlite3_vfs*, int n, char* msg) {
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, msg) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }

}  // namespace

void install(const std::string& controlFile) {
    static std::once_flag once;
    std::call_once(once, [&] {
        // Only the first call's control file counts; later calls return without looking at theirs.
        g_control = controlFile;
        sqlite3_initialize();
        // Must be looked up before the registration below, or the default found would be this
        // layer and each call would forward to itself.
        g_real = sqlite3_vfs_find(nullptr);
        g_vfs = *g_real;
        g_vfs.iVersion = 2;
        // SQLite allocates this many bytes per open file, enough for File and the real file behind
        // it. With a 16-byte File and a real size of 120, that is 136.
        g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
        g_vfs.zName = "faulty";
        g_vfs.pNext = nullptr;
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        g_vfs.xDlOpen = xDlOpen;
        g_vfs.xDlError = xDlError;
        g_vfs.xDlSym = xDlSym;
        g_vfs.xDlClose = xDlClose;
        g_vfs.xRandomness = xRandomness;
        g_vfs.xSleep = xSleep;
        g_vfs.xCurrentTime = xCurrentTime;
        g_vfs.xGetLastError = xGetLastError;
        g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        sqlite3_vfs_register(&g_vfs, /*makeDflt=*/1);
    });
}

// Also affects files already open, from their next write. Has no effect while a control file is in
// use.
void set(Mode m) { g_mode = m; }

}  // namespace faultvfs
