# The game as the executable builds it, in process: its sources but its main.
file(GLOB fs_app_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/flipstead/*.cpp")
list(FILTER fs_app_sources EXCLUDE REGEX "/main\\.cpp$")
target_sources(test_${n} PRIVATE ${fs_app_sources})
target_include_directories(test_${n} PRIVATE "${CMAKE_SOURCE_DIR}/src/app/flipstead")
target_link_libraries(test_${n} PRIVATE CLI11::CLI11)
if(TARGET generated_assets)
  add_dependencies(test_${n} generated_assets)
endif()
