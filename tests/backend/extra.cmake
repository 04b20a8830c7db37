# The helper the durability test kills mid-burst.
add_executable(backend_crash_writer "${d}/crash_writer.cc")
target_include_directories(backend_crash_writer PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(backend_crash_writer PRIVATE fs_backend)
add_dependencies(test_${n} backend_crash_writer)
target_compile_definitions(test_${n} PRIVATE BACKEND_CRASH_WRITER="$<TARGET_FILE:backend_crash_writer>")
include("${CMAKE_SOURCE_DIR}/tests/server_support/postgres.cmake")
