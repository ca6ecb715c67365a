# Writes the C++ table of the factory presets from their data files, run at
# build time as `cmake -DOUTPUT=<file.cpp> -DPRESETS=<key=path;...> -P`.
#
# A data file is a JSON object whose last member, "state", stands on a line
# of its own, exactly as the state writer writes the document:
#
#   {
#     "name": "...",
#     "style": "...",
#     "description": "...",
#     "state": {"version":"0.1.0","params":{...},"fields":{...}}
#   }
#
# so that the document's bytes are taken as they stand, never re-written.
cmake_minimum_required(VERSION 3.25)

function(fail path why)
  message(FATAL_ERROR "${path}: ${why}")
endfunction()

set(rows "")
foreach(entry IN LISTS PRESETS)
  string(FIND "${entry}" "=" eq)
  string(SUBSTRING "${entry}" 0 ${eq} key)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${entry}" ${from} -1 path)
  if(NOT key MATCHES "^[a-z0-9]+(-[a-z0-9]+)*$")
    fail("${path}" "the key '${key}' is not lower-case words joined by hyphens")
  endif()
  file(READ "${path}" text)

  string(JSON type ERROR_VARIABLE error TYPE "${text}" state)
  if(error OR NOT type STREQUAL "OBJECT")
    fail("${path}" "no \"state\" object (${error})")
  endif()
  foreach(member name style description)
    string(JSON ${member} ERROR_VARIABLE error GET "${text}" ${member})
    string(JSON member_type ERROR_VARIABLE type_error TYPE "${text}" ${member})
    if(error OR type_error OR NOT member_type STREQUAL "STRING" OR "${${member}}" STREQUAL "")
      fail("${path}" "\"${member}\" must be a text that is not empty")
    endif()
  endforeach()

  set(marker "\n  \"state\": ")
  string(FIND "${text}" "${marker}" at)
  if(at EQUAL -1)
    fail("${path}" "\"state\" does not start a line of its own with two spaces before it")
  endif()
  string(LENGTH "${marker}" marker_length)
  math(EXPR at "${at} + ${marker_length}")
  string(SUBSTRING "${text}" ${at} -1 rest)
  string(FIND "${rest}" "\n" line_end)
  string(SUBSTRING "${rest}" 0 ${line_end} document)
  string(SUBSTRING "${rest}" ${line_end} -1 tail)
  if(NOT tail STREQUAL "\n}\n" AND NOT tail STREQUAL "\n}")
    fail("${path}" "\"state\" must be the last member, on one line")
  endif()

  set(fields "")
  foreach(value key name style description document)
    string(FIND "${${value}}" ")preset\"" clash)
    if(NOT clash EQUAL -1)
      fail("${path}" "the ${value} holds the text )preset\"")
    endif()
    string(APPEND fields "R\"preset(${${value}})preset\",\n     ")
  endforeach()
  string(REGEX REPLACE ",\n     $" "" fields "${fields}")
  string(APPEND rows "    {${fields}},\n")
endforeach()

set(source "// Generated from the presets folder at build time; do not edit.\n")
string(APPEND source "#include \"presets/factory_presets.h\"\n\nnamespace zumbak {\n\nnamespace {\n\n")
string(APPEND source "constexpr FactoryPreset kPresets[] = {\n${rows}};\n\n}  // namespace\n\n")
string(APPEND source "std::span<const FactoryPreset> factory_presets() { return kPresets; }\n\n")
string(APPEND source "}  // namespace zumbak\n")

include(${CMAKE_CURRENT_LIST_DIR}/write_if_changed.cmake)
write_if_changed("${OUTPUT}" "${source}")
