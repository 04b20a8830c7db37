/*
 * Hands out the folders and version text fixed by macros at build time.
 */
#include "engine/install_paths.hpp"

namespace eng {

std::filesystem::path defaultAssetsDir() { return FLIPSTEAD_ASSETS_DIR; }
std::filesystem::path defaultGeneratedDir() { return FLIPSTEAD_GENERATED_DIR; }
const char* versionText() { return FLIPSTEAD_VERSION; }

}  // namespace eng
