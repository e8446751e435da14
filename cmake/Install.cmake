# Installation and the Debian package.
#
#   PREFIX/lib/pelvance/pelvance            the program
#   PREFIX/lib/pelvance/pelvance.installed  the mark of an installed copy
#   PREFIX/lib/pelvance/hyphenation/*.tex   its pattern files (found below the program)
#   PREFIX/bin/pelvance                     a link to the program
#   PREFIX/share/applications, icons, metainfo, doc/pelvance, man/man1
#   PREFIX/share/lintian/overrides/pelvance
#
# The program finds everything it reads relative to its own file, with the
# link resolved, so the whole tree can live under any prefix.

set(PELVANCE_PROGRAM_DIR lib/pelvance)

if(TARGET pelvance)
  install(TARGETS pelvance RUNTIME DESTINATION ${PELVANCE_PROGRAM_DIR})
  # A relative link, so that a staged tree (DESTDIR, the package) stays right.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
  file(CREATE_LINK ../${PELVANCE_PROGRAM_DIR}/pelvance ${CMAKE_BINARY_DIR}/install/pelvance
       SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/install/pelvance DESTINATION bin)
  # Marks the copy as installed wherever the prefix is: its settings live in
  # each user's configuration folder, even for a user who can write here.
  file(WRITE ${CMAKE_BINARY_DIR}/install/pelvance.installed
       "This copy of Pelvance is installed: its settings are kept in each user's folder.\n")
  install(FILES ${CMAKE_BINARY_DIR}/install/pelvance.installed
          DESTINATION ${PELVANCE_PROGRAM_DIR})
endif()

if(TARGET pattern_files)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/hyphenation/
          DESTINATION ${PELVANCE_PROGRAM_DIR}/hyphenation
          FILES_MATCHING PATTERN "*.tex")
  # The project's copyright and, once each, the licences of the dictionaries
  # the pattern files were made from.
  install(FILES ${CMAKE_BINARY_DIR}/pattern-licences/copyright DESTINATION share/doc/pelvance)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/copyright.in DESTINATION share/doc/pelvance
          RENAME copyright)
endif()

# The changelog and the manual page, compressed as Debian wants them: the
# most, and without a time stamp, so that the package is reproducible.
set(pelvance_gzipped "")
foreach(pair "debian/changelog|changelog.gz" "pelvance.1|pelvance.1.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/install/${to}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/dist/${from} > ${CMAKE_BINARY_DIR}/install/${to}
    DEPENDS ${PROJECT_SOURCE_DIR}/dist/${from}
    VERBATIM)
  list(APPEND pelvance_gzipped ${CMAKE_BINARY_DIR}/install/${to})
endforeach()
add_custom_target(pelvance_docs ALL DEPENDS ${pelvance_gzipped})
install(FILES ${CMAKE_BINARY_DIR}/install/changelog.gz DESTINATION share/doc/pelvance)
install(FILES ${CMAKE_BINARY_DIR}/install/pelvance.1.gz DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/pelvance.lintian-overrides
        DESTINATION share/lintian/overrides RENAME pelvance)

install(FILES ${PROJECT_SOURCE_DIR}/dist/pelvance.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/pelvance.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/dist/org.pelvance.Pelvance.metainfo.xml
        DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/pelvance)

# cpack -G DEB: run-time dependencies come from the libraries the program
# links (dpkg-shlibdeps); the faces that the designed fonts resolve to and
# the Qt platform plugins (a separate package in newer releases) are named here.
set(CPACK_PACKAGE_NAME pelvance)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pelvance")
# The package's maintainer: a packager sets their own address.
set(PELVANCE_PACKAGE_MAINTAINER "Pelvance developers <developers@pelvance.org>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
set(CPACK_PACKAGE_CONTACT "${PELVANCE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PELVANCE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader that shows a plain-text book as one endless line")
# Lines of at most 80 characters, as the package's description wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Pelvance shows a plain-text book as one endless line in a small borderless\n\
window. New text is revealed one pixel column at a time at a head that moves\n\
from left to right, and a soft underline trails it. Words are hyphenated with\n\
TeX pattern files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fontconfig, qt6-qpa-plugins")
include(CPack)
