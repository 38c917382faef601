orvane_add_test(tst_singleinstance LABEL app SOURCES app/tst_singleinstance.cpp)
# Only this file starts the client itself; see the study service's path in tests/CMakeLists.txt.
set_source_files_properties(app/tst_singleinstance.cpp PROPERTIES
  COMPILE_DEFINITIONS "ORVANE_APP_PATH=\"$<TARGET_FILE:orvane>\""
  SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
orvane_test_executable(app app_tests)
add_dependencies(${app_tests} orvane)

find_program(ORVANE_DESKTOP_FILE_VALIDATE desktop-file-validate)
string(REPLACE ";" "," ORVANE_AREA_TARGETS "${ORVANE_AREAS}")
add_test(NAME install_layout COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
  -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-check -DVALIDATE=${ORVANE_DESKTOP_FILE_VALIDATE}
  -DAREAS=${ORVANE_AREA_TARGETS}
  -P ${CMAKE_CURRENT_SOURCE_DIR}/app/InstallLayout.cmake)
set_tests_properties(install_layout PROPERTIES LABELS app TIMEOUT 300)
orvane_add_test(tst_shellstore LABEL app SOURCES app/tst_shellstore.cpp)
orvane_add_test(tst_moodlecopy LABEL app SOURCES app/tst_moodlecopy.cpp)
orvane_add_test(tst_medialinks LABEL app SOURCES app/tst_medialinks.cpp)
orvane_add_test(tst_toasts LABEL app SOURCES app/tst_toasts.cpp)
orvane_add_test(tst_qttranslations LABEL app SOURCES app/tst_qttranslations.cpp)
orvane_add_test(tst_picturesource LABEL app SOURCES app/tst_picturesource.cpp
  ENV ORVANE_PICTURE_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/app/fixtures)
orvane_add_test(tst_reducemotion LABEL app SOURCES app/tst_reducemotion.cpp)
orvane_add_test(tst_screenregistry LABEL app SOURCES app/tst_screenregistry.cpp)
