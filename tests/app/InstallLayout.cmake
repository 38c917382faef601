# Installs the build into a fresh prefix and checks what a Linux desktop reads from it: the
# program, a desktop entry that desktop-file-validate accepts, and the icon it names.
# cmake -DBUILD_DIR=… -DPREFIX=… -DVALIDATE=<desktop-file-validate> -DAREAS=<area targets, comma-separated> -P InstallLayout.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(app_id local.qovi.orvane)
set(desktop "${PREFIX}/share/applications/${app_id}.desktop")
foreach(path "${PREFIX}/bin/orvane" "${desktop}" "${PREFIX}/share/icons/hicolor/scalable/apps/${app_id}.svg")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# The program finds its own libraries where they were installed, not in the build folder.
execute_process(COMMAND ldd "${PREFIX}/bin/orvane" OUTPUT_VARIABLE linked RESULT_VARIABLE lddResult)
string(REGEX MATCH "liborvane_shell\\.so => [^ \n]*" shellLibrary "${linked}")
string(FIND "${shellLibrary}" "=> ${PREFIX}/" underPrefix)
if(NOT lddResult EQUAL 0 OR linked MATCHES "not found" OR underPrefix EQUAL -1)
  message(FATAL_ERROR "bin/orvane does not find its libraries in ${PREFIX}:\n${linked}")
endif()

# The areas' libraries and the notebook editor's are loaded from beside the client's other
# libraries, and find theirs there too.
string(REGEX REPLACE "^liborvane_shell\\.so => ([^ ]*)/liborvane_shell\\.so$" "\\1" libraryFolder "${shellLibrary}")
string(REPLACE "," ";" areas "${AREAS}")
foreach(target IN LISTS areas ITEMS orvane_notebook_web)
  set(library "${libraryFolder}/lib${target}.so")
  if(NOT EXISTS "${library}")
    message(FATAL_ERROR "lib${target}.so is not installed beside ${shellLibrary}")
  endif()
  execute_process(COMMAND ldd "${library}" OUTPUT_VARIABLE linked RESULT_VARIABLE lddResult)
  string(FIND "${linked}" "=> ${BUILD_DIR}/lib/" fromBuild)
  if(NOT lddResult EQUAL 0 OR linked MATCHES "not found" OR NOT fromBuild EQUAL -1)
    message(FATAL_ERROR "lib${target}.so does not find its libraries in ${PREFIX}:\n${linked}")
  endif()
endforeach()

if(NOT VALIDATE)
  message(FATAL_ERROR "desktop-file-validate is missing (scripts/bootstrap installs desktop-file-utils)")
endif()
execute_process(COMMAND "${VALIDATE}" "${desktop}" RESULT_VARIABLE valid OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT valid EQUAL 0 OR NOT report STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${report}")
endif()

# The entry names the icon, the program and the window class the client gives its windows, and
# says what it is in both languages.
file(READ "${desktop}" entry)
foreach(line "Icon=${app_id}" "Exec=orvane" "StartupWMClass=orvane" "Categories=Education;" "Name=" "Name[zh_CN]="
        "Comment=" "Comment[zh_CN]=")
  string(FIND "\n${entry}" "\n${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${desktop} lacks ${line}")
  endif()
endforeach()
