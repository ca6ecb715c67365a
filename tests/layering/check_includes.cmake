# Holds the sources to their layering: each folder includes only from the
# folders below it in the module map (docs/ARCHITECTURE.md) and from itself,
# and no include runs from a format adapter's core files into its editor
# folder (the editor side reaches the adapter, never the other way round).
# Run as `cmake -DSOURCE=<src folder> -P check_includes.cmake`; names every
# include out of place and fails if there is one.
cmake_minimum_required(VERSION 3.25)

# Folder (relative to src, most specific first) and the include prefixes its
# files may use. A file takes the first folder its path starts with.
set(rules
  "voices/dsp/|voices/dsp/"
  "voices/families/|voices/dsp/ voices/families/"
  "voices/pool/|voices/"
  "lib/base/|lib/base/"
  "lib/params/|voices/ lib/base/ lib/params/"
  "lib/state/|voices/ lib/base/ lib/params/ lib/state/"
  "lib/engine/|voices/ lib/base/ lib/params/ lib/engine/"
  "lib/plugin/|voices/ lib/"
  "presets/|voices/ lib/ presets/"
  "editor/|voices/ lib/ presets/ editor/"
  "clap/editor/|voices/ lib/ presets/ editor/ clap/"
  "clap/|voices/ lib/ presets/ editor/ clap/!clap/editor/"
  "vst3/editor/|voices/ lib/ presets/ editor/ vst3/"
  "vst3/|voices/ lib/ presets/ editor/ vst3/!vst3/editor/"
)

# Includes out of place that are known and waiting to be moved, as
# "<file>|<include>".
set(known
  "vst3/vst3_plugin.h|vst3/editor/editor_gestures.h"
)

file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*.h" "${SOURCE}/*.cpp" "${SOURCE}/*.c")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  set(allowed "")
  foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 folder)
    string(FIND "${file}" "${folder}" at)
    if(at EQUAL 0)
      list(GET parts 1 allowed)
      break()
    endif()
  endforeach()
  if(allowed STREQUAL "")
    string(APPEND faults "  ${file}: in no folder of the module map\n")
    continue()
  endif()
  string(REPLACE "!" " !" allowed "${allowed}")
  separate_arguments(allowed UNIX_COMMAND "${allowed}")
  file(STRINGS "${SOURCE}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    set(ok FALSE)
    foreach(prefix IN LISTS allowed)
      if(prefix MATCHES "^!(.*)")
        string(FIND "${included}" "${CMAKE_MATCH_1}" at)
        if(at EQUAL 0)
          set(ok FALSE)
          break()
        endif()
      else()
        string(FIND "${included}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endif()
    endforeach()
    if(NOT ok AND "${file}|${included}" IN_LIST known)
      set(ok TRUE)
    endif()
    if(NOT ok)
      string(APPEND faults "  ${file}: includes ${included}\n")
    endif()
  endforeach()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "Includes out of their layer:\n${faults}")
endif()
list(LENGTH files count)
message(STATUS "${count} sources keep to their layers")
