# The operator test starts the server executable built here.
add_dependencies(test_${n} flipstead-server)
target_compile_definitions(test_${n} PRIVATE FLIPSTEAD_SERVER_EXE="$<TARGET_FILE:flipstead-server>")
include("${CMAKE_SOURCE_DIR}/tests/server_support/postgres.cmake")
