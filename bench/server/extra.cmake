# The server benchmarks start the server built here, and nginx where it is installed.
target_include_directories(bench_${n} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
add_dependencies(bench_${n} flipstead-server)
target_compile_definitions(bench_${n} PRIVATE FLIPSTEAD_SERVER_EXE="$<TARGET_FILE:flipstead-server>")
