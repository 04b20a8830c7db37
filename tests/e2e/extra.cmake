# The new player's first session runs the real game executable: the optimised one where the
# tests are built with sanitizers (FLIPSTEAD_GAME_EXE), else the one built here.
if(FLIPSTEAD_GAME_EXE)
  target_compile_definitions(test_${n} PRIVATE FLIPSTEAD_EXE="${FLIPSTEAD_GAME_EXE}")
else()
  add_dependencies(test_${n} flipstead)
  target_compile_definitions(test_${n} PRIVATE FLIPSTEAD_EXE="$<TARGET_FILE:flipstead>")
endif()
# The shared-server session runs the server built here (with the tests' own checks).
add_dependencies(test_${n} flipstead-server)
target_compile_definitions(test_${n} PRIVATE FLIPSTEAD_SERVER_EXE="$<TARGET_FILE:flipstead-server>")
