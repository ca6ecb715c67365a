# A plug-in format's module, built from the format adapter's sources:
#
#   zumbak_format_module(<target> FORMAT <format>
#     OUTPUT_DIRECTORY <dir> SUFFIX <suffix>
#     SOURCES <source>... [LINKS <library>...])
#
# makes two targets:
# - zumbak_<format>_adapter, an OBJECT library of the sources over the core,
#   the editor and LINKS. It leaves the editor's platform open (no web view),
#   so that the tests can link the adapter with a web view of their own;
# - <target>, the module hosts load: <dir>/Zumbak<suffix>, the adapter with
#   the platform's web view, hidden visibility, exporting only what the
#   exports.map beside the calling CMakeLists.txt names, with nothing left
#   undefined.
#
# The Linux web view loads GTK and WebKitGTK only when an editor opens, so the
# module has no link-time dependency on them.
function(zumbak_format_module target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FORMAT;OUTPUT_DIRECTORY;SUFFIX" "SOURCES;LINKS")
  foreach(required FORMAT OUTPUT_DIRECTORY SUFFIX SOURCES)
    if(NOT arg_${required})
      message(FATAL_ERROR "zumbak_format_module(${target}): ${required} is missing")
    endif()
  endforeach()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zumbak_format_module(${target}): unknown ${arg_UNPARSED_ARGUMENTS}")
  endif()

  set(adapter zumbak_${arg_FORMAT}_adapter)
  add_library(${adapter} OBJECT ${arg_SOURCES})
  target_include_directories(${adapter} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${adapter} PUBLIC zumbak_core zumbak_editor ${arg_LINKS})
  zumbak_warnings(${adapter})

  set(exports ${CMAKE_CURRENT_SOURCE_DIR}/exports.map)
  add_library(${target} MODULE)
  target_link_libraries(${target} PRIVATE ${adapter} zumbak_core zumbak_editor ${arg_LINKS})
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_libraries(${target} PRIVATE zumbak_web_view)
  else()
    target_link_libraries(${target} PRIVATE zumbak_web_view_none)
  endif()
  zumbak_warnings(${target})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME Zumbak
    PREFIX ""
    SUFFIX ${arg_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${exports}
  )
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${exports}
    -Wl,--no-undefined
  )
endfunction()
