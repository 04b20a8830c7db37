# The test serves notifications on a private bus itself, through GIO.
pkg_check_modules(NOTIFY_TEST_GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(test_platform_notifications PRIVATE PkgConfig::NOTIFY_TEST_GIO)
