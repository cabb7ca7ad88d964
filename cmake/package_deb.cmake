# The Debian package, built by CPack (scripts/package-deb.sh):
# nicolet2081_<version>_<arch>.deb with both programs, the adapter for a
# real GPIB card in the system's library folder, the demo on the simulator,
# the desktop entry, the icon and the manual pages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nicolet2081)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${NICOLET_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Nicolet 2081 waveform transfer over GPIB")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Fetches the waveform stored in a Nicolet 2081 digital recorder over a
GPIB (IEEE 488) bus and writes it into a text file, as sample texts or
scaled to time and volts, from a window (nicolet2081) or the command
line (nicolet2081-cli). nicolet2081-view draws such a file as an
oscilloscope does, or into an SVG file.

The GPIB card is reached through linux-gpib (libgpib0) or NI-488.2 for
Linux. nicolet2081-demo runs either program on a simulated instrument.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The adapter opens linux-gpib at run time: useful with it, installable
# without it (NI-488.2 is not a Debian package).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libgpib0)
# The adapter in the system folder is a public shared library: Debian wants
# its shlibs entry and the loader's cache renewed through a trigger. CPack
# only writes those for names like libx.so.1; the adapter's name is fixed by
# the program, and dpkg reads libgpib-32.so as library libgpib, version 32.
configure_file(${CMAKE_CURRENT_LIST_DIR}/../packaging/linux/shlibs.in
               ${CMAKE_BINARY_DIR}/packaging/linux/control/shlibs @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../packaging/linux/triggers
               ${CMAKE_BINARY_DIR}/packaging/linux/control/triggers COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/packaging/linux/control/shlibs
    ${CMAKE_BINARY_DIR}/packaging/linux/control/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
