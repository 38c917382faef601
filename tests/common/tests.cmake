# The harness itself: sanitizer settings every test runs under.
add_library(orvane_exit_tls_module MODULE common/ExitTlsModule.cpp)
orvane_add_test(tst_exitleakcheck LABEL common SOURCES common/tst_exitleakcheck.cpp)
orvane_test_executable(common common_tests)
add_dependencies(${common_tests} orvane_exit_tls_module)
set_source_files_properties(common/tst_exitleakcheck.cpp PROPERTIES
  COMPILE_DEFINITIONS "ORVANE_EXIT_TLS_MODULE=\"$<TARGET_FILE:orvane_exit_tls_module>\""
  SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
