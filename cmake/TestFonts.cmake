# The fonts the tests and benchmarks see: a fontconfig configuration of their
# own that reaches only the files listed in tests/fonts/files.txt (linked into
# one folder of the build), handed to every test as FONTCONFIG_FILE. A result
# then never depends on which other fonts the machine has installed.
#
# Sets PELVANCE_TEST_ENV, the environment (NAME=VALUE items) every test gets.
set(font_list ${PROJECT_SOURCE_DIR}/tests/fonts/files.txt)
set(font_root ${PROJECT_BINARY_DIR}/test-fonts)
set(PELVANCE_TEST_FONT_DIR ${font_root}/files)
set(PELVANCE_TEST_FONT_CACHE ${font_root}/cache)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${font_list})

file(STRINGS ${font_list} font_files REGEX "^[^#]")
# Rebuilt from the list each time, so a file taken off it is gone from the tests.
file(REMOVE_RECURSE ${PELVANCE_TEST_FONT_DIR} ${PELVANCE_TEST_FONT_CACHE})
file(MAKE_DIRECTORY ${PELVANCE_TEST_FONT_DIR})
set(missing_fonts)
foreach(font ${font_files})
  string(STRIP "${font}" font)
  if(NOT EXISTS ${font})
    list(APPEND missing_fonts ${font})
    continue()
  endif()
  get_filename_component(name ${font} NAME)
  file(CREATE_LINK ${font} ${PELVANCE_TEST_FONT_DIR}/${name} SYMBOLIC)
endforeach()
if(missing_fonts)
  list(JOIN missing_fonts "\n  " text)
  message(FATAL_ERROR "The tests draw with these font files, which are not installed "
    "(scripts/setup installs them):\n  ${text}")
endif()

configure_file(${PROJECT_SOURCE_DIR}/tests/fonts/fonts.conf.in ${font_root}/fonts.conf @ONLY)
# The cache written once here spares every test process a scan of its own.
find_program(FC_CACHE fc-cache)
if(FC_CACHE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${font_root}/fonts.conf
    ${FC_CACHE} OUTPUT_QUIET ERROR_QUIET)
endif()
set(PELVANCE_TEST_ENV "FONTCONFIG_FILE=${font_root}/fonts.conf")
