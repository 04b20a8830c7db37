# Each fuzz target's entry, renamed so that all of them link into this one program.
file(GLOB fs_fuzz_targets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/*.cpp")
foreach(src ${fs_fuzz_targets})
  get_filename_component(name "${src}" NAME_WE)
  target_sources(test_fuzz PRIVATE "${src}")
  set_source_files_properties("${src}" TARGET_DIRECTORY test_fuzz PROPERTIES
    COMPILE_DEFINITIONS "LLVMFuzzerTestOneInput=fuzz_entry_${name}")
endforeach()
target_compile_definitions(test_fuzz PRIVATE FLIPSTEAD_FUZZ_DIR="${CMAKE_SOURCE_DIR}/fuzz")
