if(ORVANE_SANITIZE)
  set(ORVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${ORVANE_SANITIZER_FLAGS})
  add_link_options(${ORVANE_SANITIZER_FLAGS})
  # Sanitizer reports need only file and line. Full DWARF costs about a sixth of the compile time
  # of this build, which CI pays on every run; a debugger's session turns it back on.
  option(ORVANE_FULL_DEBUG_INFO "Full debugging information in a sanitized build, not only line tables" OFF)
  if(NOT ORVANE_FULL_DEBUG_INFO)
    add_compile_options($<$<CONFIG:Debug>:-g1>)
  endif()
endif()

# orvane_sanitizer_defaults(<executable> [WEB_ENGINE]): a sanitized executable carries the sanitizer
# options its runs need (cmake/SanitizerDefaults.cpp), so one started by hand behaves as under CTest.
# WEB_ENGINE: it shows web pages, as does an executable whose ORVANE_WEB_ENGINE property is set later
# (a test executable learns it from the tests added to it). It leaves off the check that
# QtWebEngine's own code trips, and leaves unreported what the engine's library and fontconfig
# allocate themselves and never free, keeping two frames of each allocation so that a block our code
# makes under an engine frame is still reported. ASAN_OPTIONS / UBSAN_OPTIONS / LSAN_OPTIONS override
# the options, not the suppressions: a suppressions file only adds to them. The file is compiled once
# for each variant and its object linked into each executable, not compiled again for each of them.
if(ORVANE_SANITIZE)
  add_library(orvane_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
  add_library(orvane_sanitizer_defaults_web_engine OBJECT ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
  target_compile_definitions(orvane_sanitizer_defaults_web_engine PRIVATE ORVANE_SANITIZE_WEB_ENGINE)
  set_target_properties(orvane_sanitizer_defaults orvane_sanitizer_defaults_web_engine PROPERTIES
    AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endif()

function(orvane_sanitizer_defaults target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "WEB_ENGINE" "" "")
  if(ARG_WEB_ENGINE)
    set_property(TARGET ${target} PROPERTY ORVANE_WEB_ENGINE ON)
  endif()
  if(ORVANE_SANITIZE)
    set(web_engine $<BOOL:$<TARGET_PROPERTY:${target},ORVANE_WEB_ENGINE>>)
    target_sources(${target} PRIVATE $<IF:${web_engine},$<TARGET_OBJECTS:orvane_sanitizer_defaults_web_engine>,$<TARGET_OBJECTS:orvane_sanitizer_defaults>>)
  endif()
endfunction()

# orvane_without_sanitizers(): the targets of the calling folder are built without the sanitizers.
# For the local study service: it is the client's peer in the tests, not client code, and
# instrumenting it only makes every test run pay for its build.
function(orvane_without_sanitizers)
  if(ORVANE_SANITIZE)
    foreach(property COMPILE_OPTIONS LINK_OPTIONS)
      get_directory_property(options ${property})
      list(REMOVE_ITEM options ${ORVANE_SANITIZER_FLAGS})
      set_directory_properties(PROPERTIES ${property} "${options}")
    endforeach()
  endif()
endfunction()
