# The system install as packages, made from the build folder by
# `cpack -G DEB` (zumbak_<version>_<arch>.deb, installed below /usr) and
# `cpack -G TGZ` (zumbak-<version>-linux-<machine>.tar.gz, the same tree
# below one top folder). One package holds both formats: one build makes
# both, they share the documentation and the render tool, and a package per
# format would need a third, common one for those, for under a megabyte.

set(CPACK_PACKAGE_NAME zumbak)
set(CPACK_PACKAGE_VENDOR "the Zumbak developers")
set(CPACK_PACKAGE_CONTACT "the Zumbak developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drum-machine instrument plug-in for CLAP and VST3 hosts")
set(CPACK_PACKAGE_DESCRIPTION
  "Zumbak is a drum-machine instrument: eleven synthesised drum instruments,\n"
  "five with an alternate sound, played by a 16-step pattern sequencer that\n"
  "follows the host's transport, or straight from MIDI notes, with a control\n"
  "panel in a web view.\n"
  "This package holds the CLAP plug-in (/usr/lib/clap), the VST3 plug-in\n"
  "(/usr/lib/vst3) with its factory presets, the editor's panel program and\n"
  "the render tool zumbak-render.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_SOURCE_GENERATOR "")

# Debian: /usr is the generator's own prefix; the libraries the binaries
# link are found by dpkg-shlibdeps (dpkg-dev), so the package asks for the
# GTK and WebKitGTK runtime packages, never for their -dev packages.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_without_ldconfig.cmake)

# The archive: the system tree relative to its prefix.
set(CPACK_PACKAGE_FILE_NAME zumbak-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})

include(CPack)
