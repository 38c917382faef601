# The client's libraries: one per layer and one per feature area (src/CMakeLists.txt lists them).
# The fuzz build (fuzz/CMakeLists.txt) makes the model's library from here too, as a static
# library with its own instrumentation.

get_filename_component(ORVANE_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../src ABSOLUTE)
if(NOT DEFINED ORVANE_LAYER_TYPE)
  set(ORVANE_LAYER_TYPE SHARED)
endif()

set(ORVANE_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include-roots)

# A library's sources compiled in batches: each batch parses the headers and generates the inline
# and template code they share once, not once per file. A clean build (the test command's, CI's)
# is much cheaper; an edit recompiles its whole batch, so it is off unless asked for. Names at file
# scope (anonymous namespaces, statics) must then differ between the files of one library.
option(ORVANE_UNITY_BUILD "Compile each client library's sources in batches" OFF)

# orvane_layer(<target> FOLDER <folder under src> [LINKS <targets and packages...>]
#              [EXCLUDE <files or subfolders of the folder>] [EXTRA <more sources>] [PCH <headers...> | PCH_FROM <target>])
function(orvane_layer target)
  cmake_parse_arguments(L "" "FOLDER;PCH_FROM" "LINKS;PCH;EXTRA;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${ORVANE_SOURCE_DIR}/${L_FOLDER}/*.cpp ${ORVANE_SOURCE_DIR}/${L_FOLDER}/*.h)
  foreach(excluded IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM sources ${ORVANE_SOURCE_DIR}/${L_FOLDER}/${excluded})
    list(FILTER sources EXCLUDE REGEX "^${ORVANE_SOURCE_DIR}/${L_FOLDER}/${excluded}/")
  endforeach()
  add_library(${target} ${ORVANE_LAYER_TYPE} ${sources} ${L_EXTRA})

  set(root ${ORVANE_INCLUDE_ROOTS}/${target})
  get_filename_component(parent ${root}/${L_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${ORVANE_SOURCE_DIR}/${L_FOLDER} ${root}/${L_FOLDER} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${L_LINKS})

  # No <target>_EXPORTS definition: every library then compiles with the same definitions, so the
  # areas can share one precompiled header, and nothing here needs an export macro (Linux exports
  # every symbol by default).
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "" OUTPUT_NAME ${target}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib INSTALL_RPATH "$ORIGIN")
  if(ORVANE_LAYER_TYPE STREQUAL "SHARED")
    target_link_options(${target} PRIVATE LINKER:-z,defs)
  endif()
  if(ORVANE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # Above the model, a file that sees the wire coding's templates would instantiate them for
    # the records its batch-mates decode, which only the model may do: it compiles alone.
    if(NOT L_FOLDER STREQUAL "model")
      foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
          file(STRINGS ${source} coding REGEX "model/(CodingInstantiation|RecordCoding|JsonCoding)\\.h")
          if(coding)
            set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          endif()
        endif()
      endforeach()
    endif()
  endif()
  if(L_PCH)
    target_precompile_headers(${target} PRIVATE ${L_PCH})
  elseif(L_PCH_FROM)
    target_precompile_headers(${target} REUSE_FROM ${L_PCH_FROM})
  endif()
endfunction()

# The records and their wire coding: Qt Core and nlohmann/json, nothing else.
macro(orvane_model_layer)
  orvane_layer(orvane_model FOLDER model
    LINKS Qt6::Core nlohmann_json::nlohmann_json
    PCH <QtCore/QByteArray> <QtCore/QString> <nlohmann/json.hpp>
        <map> <optional> <string> <tuple> <variant> <vector>)
endmacro()
