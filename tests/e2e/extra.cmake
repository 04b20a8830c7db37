# The new player's first session runs the real game executable.
fs_runs_game_executable(test_${n})
# The shared-server session runs the server built here (with the tests' own checks).
add_dependencies(test_${n} flipstead-server)
target_compile_definitions(test_${n} PRIVATE FLIPSTEAD_SERVER_EXE="$<TARGET_FILE:flipstead-server>")
