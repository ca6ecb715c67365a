# Where an install puts what the build made. One layout function serves both
# installs, so that they cannot drift apart:
# - the system install (`cmake --install`, the Debian package and the
#   archive), below the prefix: lib/clap, lib/vst3 and the VST3 presets
#   folder share/vst3/presets/<vendor>/<plug-in>/ as Linux hosts search them,
#   the CLAP's panel program in libexec/zumbak (hosts scan lib/clap for
#   *.clap files only, and the module looks there, two folders above
#   itself), the render tool in bin and the texts in share/doc/zumbak;
# - the per-user install (component "user", left out of the full one),
#   below $HOME: ~/.clap with the panel program beside the module, and
#   ~/.vst3 with its presets folder.
# The panel program's web-process extensions sit in zumbak-panel-extensions/
# beside the program wherever it is.

function(zumbak_install_plugins)
  cmake_parse_arguments(PARSE_ARGV 0 arg "EXCLUDE_FROM_ALL" "COMPONENT;CLAP;CLAP_PROGRAM;VST3;PRESETS" "")
  set(how COMPONENT ${arg_COMPONENT})
  if(arg_EXCLUDE_FROM_ALL)
    list(APPEND how EXCLUDE_FROM_ALL)
  endif()
  set(binaries ${arg_VST3}/Zumbak.vst3/Contents/x86_64-linux)

  install(TARGETS Zumbak.clap LIBRARY DESTINATION ${arg_CLAP} ${how})
  install(TARGETS Zumbak.vst3 LIBRARY DESTINATION ${binaries} ${how})
  install(FILES ${ZUMBAK_VST3_BUNDLE}/Contents/Resources/moduleinfo.json
          DESTINATION ${arg_VST3}/Zumbak.vst3/Contents/Resources ${how})
  foreach(program_folder ${arg_CLAP_PROGRAM} ${binaries})
    install(TARGETS zumbak-panel RUNTIME DESTINATION ${program_folder} ${how})
    if(TARGET zumbak-page-extension)
      install(TARGETS zumbak-page-extension
              LIBRARY DESTINATION ${program_folder}/zumbak-panel-extensions ${how})
    endif()
  endforeach()
  install(DIRECTORY ${ZUMBAK_VST3_PRESETS}/ DESTINATION ${arg_PRESETS} ${how}
          FILES_MATCHING PATTERN "*.vstpreset")
endfunction()

zumbak_install_plugins(COMPONENT plugins
  CLAP lib/clap
  CLAP_PROGRAM libexec/zumbak
  VST3 lib/vst3
  PRESETS share/vst3/presets/Zumbak/Zumbak)
install(TARGETS zumbak-render RUNTIME DESTINATION bin COMPONENT tools)
install(FILES README.md COPYING DESTINATION share/doc/zumbak COMPONENT doc)

# `cmake --install <build> --component user --prefix "$HOME"`, as the
# quick start runs it.
zumbak_install_plugins(COMPONENT user EXCLUDE_FROM_ALL
  CLAP .clap
  CLAP_PROGRAM .clap
  VST3 .vst3
  PRESETS .vst3/presets/Zumbak/Zumbak)
