# Run by cpack after it made the packages (CPACK_POST_BUILD_SCRIPTS): takes
# out of the Debian package the postinst and postrm that only call ldconfig.
# CPack adds them for any shared object below /usr/lib/<folder>, which
# Zumbak.clap is, though it is a plug-in the loader never looks for; and a
# package with a postrm stays registered after `apt-get remove` until it is
# purged, while one without is gone.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  foreach(script postinst postrm)
    if(NOT EXISTS ${tree}/DEBIAN/${script})
      continue()
    endif()
    # Only the scripts CPack wrote, which do nothing but call ldconfig.
    file(READ ${tree}/DEBIAN/${script} text LIMIT 4096)
    string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
    if(text MATCHES "^#!/bin/sh set -e if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then ldconfig fi ?$")
      file(REMOVE ${tree}/DEBIAN/${script})
    endif()
  endforeach()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
