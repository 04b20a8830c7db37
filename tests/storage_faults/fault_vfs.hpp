#pragma once
// A SQLite file layer over the system's that fails on demand, as a full or read-only disk
// does, for a process running as root (where permissions stop nothing). It becomes the
// default layer, so every database opened afterwards goes through it.
#include <string>

namespace faultvfs {

enum class Mode {
    Working,
    Full,      // every write fails as on a full disk
    ReadOnly,  // files open read-only; writes to files already open are refused as read-only
};

// Idempotent. With `controlFile` the mode is read from that file at every open and write
// ("full", "readonly", anything else or no file: working), so another process can switch it.
void install(const std::string& controlFile = "");
void set(Mode mode);

}  // namespace faultvfs
