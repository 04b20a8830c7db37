#pragma once
// Where the build put what the game reads at run time. Defined in one source file, so a
// change of these folders recompiles that file alone.
#include <filesystem>

namespace eng {

std::filesystem::path defaultAssetsDir();     // scenes, prefabs, animators
std::filesystem::path defaultGeneratedDir();  // art, sounds and bundles made by the build
const char* versionText();

}  // namespace eng
