# The new player's first session runs the real game executable.
add_dependencies(test_${n} flipstead)
target_compile_definitions(test_${n} PRIVATE FLIPSTEAD_EXE="$<TARGET_FILE:flipstead>")
