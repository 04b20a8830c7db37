// Built as a library of its own and preloaded into the game, so a test can fill or freeze
// the disk under a running game through the control file named in FAULT_VFS_CONTROL.
#include <cstdlib>

#include "storage_faults/fault_vfs.hpp"

namespace {
[[gnu::constructor]] void installFromEnvironment() {
    if (const char* control = std::getenv("FAULT_VFS_CONTROL")) faultvfs::install(control);
}
}  // namespace
