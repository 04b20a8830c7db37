# The launch benchmark runs the game itself, in-process: the app's sources without its main.
file(GLOB launch_app_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/flipstead/*.cpp")
list(FILTER launch_app_sources EXCLUDE REGEX "/main\\.cpp$")
target_sources(bench_${n} PRIVATE ${launch_app_sources})
target_include_directories(bench_${n} PRIVATE "${CMAKE_SOURCE_DIR}/src/app/flipstead")
target_link_libraries(bench_${n} PRIVATE CLI11::CLI11)
if(TARGET generated_assets)
  add_dependencies(bench_${n} generated_assets)
endif()
