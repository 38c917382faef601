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
# WEB_ENGINE: it shows web pages, and leaves the check that QtWebEngine's own code trips off.
# Options given in ASAN_OPTIONS / UBSAN_OPTIONS still override them.
function(orvane_sanitizer_defaults target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "WEB_ENGINE" "" "")
  if(ORVANE_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    if(ARG_WEB_ENGINE)
      target_compile_definitions(${target} PRIVATE ORVANE_SANITIZE_WEB_ENGINE)
    endif()
  endif()
endfunction()
