# generated_assets: runs both asset tools into the generated folder. The manifests are written
# last, so they stand for a complete run; the tools rerun only when they are rebuilt.
if(FLIPSTEAD_ASSETS_FROM)
  # Drawn once by the other tree; the game here only reads them.
  add_custom_target(generated_assets)
  return()
endif()
set(fs_gen "${FLIPSTEAD_GENERATED_DIR}")
add_custom_command(
  OUTPUT "${fs_gen}/art/manifest.json"
  COMMAND flipstead-art "${fs_gen}"
  DEPENDS flipstead-art
  COMMENT "Drawing the game's pictures into ${fs_gen}"
  VERBATIM)
add_custom_command(
  OUTPUT "${fs_gen}/sounds/manifest.json"
  COMMAND flipstead-sounds "${fs_gen}"
  DEPENDS flipstead-sounds
  COMMENT "Synthesising the game's sounds into ${fs_gen}"
  VERBATIM)
add_custom_target(generated_assets ALL
  DEPENDS "${fs_gen}/art/manifest.json" "${fs_gen}/sounds/manifest.json")
