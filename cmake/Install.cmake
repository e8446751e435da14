# Installation and the Debian package.
#
#   PREFIX/lib/pelvance/pelvance            the program
#   PREFIX/lib/pelvance/hyphenation/*.tex   its pattern files (found below the program)
#   PREFIX/bin/pelvance                     a link to the program
#   PREFIX/share/applications, icons, metainfo, doc/pelvance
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
endif()

if(TARGET pattern_files)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/hyphenation/
          DESTINATION ${PELVANCE_PROGRAM_DIR}/hyphenation
          FILES_MATCHING PATTERN "*.tex")
  # The copyright notes of the dictionaries the pattern files were made from.
  install(DIRECTORY ${CMAKE_BINARY_DIR}/pattern-licences/
          DESTINATION share/doc/pelvance/hyphenation)
endif()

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
set(CPACK_PACKAGE_CONTACT "Pelvance developers <pelvance@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader that shows a plain-text book as one endless line")
set(CPACK_PACKAGE_DESCRIPTION
    "Pelvance shows a plain-text book as one endless line in a small borderless window. \
New text is revealed one pixel column at a time at a head that moves from left to right, \
and a soft underline trails it. Words are hyphenated with TeX pattern files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fontconfig, qt6-qpa-plugins")
include(CPack)
