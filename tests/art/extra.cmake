# The art tests run the built tools and decode their pictures with Cairo.
add_dependencies(test_art flipstead-art flipstead-sounds)
target_link_libraries(test_art PRIVATE PkgConfig::CAIRO nlohmann_json::nlohmann_json)
target_compile_definitions(test_art PRIVATE
  FLIPSTEAD_ART_TOOL="$<TARGET_FILE:flipstead-art>"
  FLIPSTEAD_SOUND_TOOL="$<TARGET_FILE:flipstead-sounds>"
  FLIPSTEAD_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
