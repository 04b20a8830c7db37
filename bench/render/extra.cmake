target_include_directories(bench_render PRIVATE "${CMAKE_SOURCE_DIR}/tests")
