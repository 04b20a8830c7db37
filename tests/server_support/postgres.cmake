# Included by the extra.cmake of a test program test_${n} whose cases use the PostgreSQL cluster:
# ctest starts one cluster before them and stops it after them, instead of one per case.
if(NOT TARGET postgres_test_cluster)
  add_executable(postgres_test_cluster "${CMAKE_CURRENT_LIST_DIR}/postgres_test_cluster.cc")
  target_include_directories(postgres_test_cluster PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(postgres_test_cluster PRIVATE PkgConfig::PQXX)
endif()
add_dependencies(test_${n} postgres_test_cluster)
set(fs_cluster_link "${CMAKE_CURRENT_BINARY_DIR}/postgres-${n}")
add_test(NAME ${n}_postgres_start COMMAND postgres_test_cluster start "${fs_cluster_link}")
add_test(NAME ${n}_postgres_stop COMMAND postgres_test_cluster stop "${fs_cluster_link}")
set_tests_properties(${n}_postgres_start PROPERTIES FIXTURES_SETUP postgres_${n})
set_tests_properties(${n}_postgres_stop PROPERTIES FIXTURES_CLEANUP postgres_${n})
set(fs_test_properties FIXTURES_REQUIRED postgres_${n} ENVIRONMENT "FLIPSTEAD_TEST_POSTGRES=${fs_cluster_link}")
