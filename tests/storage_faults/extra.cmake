# The game runs as its own process here, with the failing file layer preloaded into it. The
# layer carries no sanitizer, so it loads into either game.
fs_runs_game_executable(test_${n})
add_library(fault_vfs_preload SHARED
  "${CMAKE_CURRENT_SOURCE_DIR}/storage_faults/fault_vfs.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/storage_faults/preload.cc")
target_include_directories(fault_vfs_preload PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(fault_vfs_preload PRIVATE SQLite::SQLite3)
target_compile_options(fault_vfs_preload PRIVATE -fno-sanitize=all)
target_link_options(fault_vfs_preload PRIVATE -fno-sanitize=all)
add_dependencies(test_${n} fault_vfs_preload)
target_compile_definitions(test_${n} PRIVATE FAULT_VFS_PRELOAD="$<TARGET_FILE:fault_vfs_preload>")
