#pragma once
// Files of the data folder that must never be left half written.
#include <filesystem>
#include <string>

namespace eng {

// The temporary file a write goes through; one left behind is an interrupted write.
std::filesystem::path atomicTempPath(const std::filesystem::path& file);
// Writes `text` to `file` (owner-only) through a synced temporary file and a rename. Throws
// on failure, leaving `file` as it was.
void writeAtomically(const std::filesystem::path& file, const std::string& text);

}  // namespace eng
