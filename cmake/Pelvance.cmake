# Run as a script (cmake -P) for the layering check in the build; included by
# the top-level CMakeLists.txt otherwise.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# pelvance_library(NAME DIR DEPS...): a static library of every .cpp in src/DIR.
# Sources are globbed so that a new file needs no edit here; CONFIGURE_DEPENDS
# makes the build notice added files.
#
# Every library shares src/ as its include root, so the layering is checked
# instead: a file of src/DIR may include headers of DIR and of the layers that
# DEPS link (directly or through one another), and no layer but the shell may
# include Qt. The check runs at configure time and again in the build
# whenever a file of the layer changes; a violation stops either.
function(pelvance_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})

  set(layers ${dir})
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      get_target_property(dep_layers ${dep} PELVANCE_LAYERS)
      if(dep_layers)
        list(APPEND layers ${dep_layers})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES layers)
  set_target_properties(${name} PROPERTIES PELVANCE_LAYERS "${layers}")

  file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp
    ${PROJECT_SOURCE_DIR}/src/${dir}/*.h)
  pelvance_check_layer(${PROJECT_SOURCE_DIR}/src ${dir} "${layers}")
  string(REPLACE ";" "," layer_list "${layers}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.layers-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DPELVANCE_CHECK_SRC=${PROJECT_SOURCE_DIR}/src
            -DPELVANCE_CHECK_DIR=${dir} -DPELVANCE_CHECK_LAYERS=${layer_list}
            -P ${PROJECT_SOURCE_DIR}/cmake/Pelvance.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/Pelvance.cmake
    COMMENT "Checking the includes of src/${dir}" VERBATIM)
  add_custom_target(${name}_layers DEPENDS ${stamp})
  add_dependencies(${name} ${name}_layers)
endfunction()

# pelvance_check_layer(SRC DIR LAYERS): stops with an error naming the file
# when a file of SRC/DIR includes a header of a layer (a folder of SRC) that
# is not in LAYERS, or a Qt header while DIR is not the shell.
function(pelvance_check_layer src dir layers)
  file(GLOB subdirs LIST_DIRECTORIES true ${src}/*)
  set(all_layers)
  foreach(d ${subdirs})
    if(IS_DIRECTORY ${d})
      get_filename_component(n ${d} NAME)
      list(APPEND all_layers ${n})
    endif()
  endforeach()
  file(GLOB files ${src}/${dir}/*.cpp ${src}/${dir}/*.h)
  set(errors)
  foreach(f ${files})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]+" first "${header}")
      file(RELATIVE_PATH rel ${src}/.. ${f})
      if(header MATCHES "/" AND first IN_LIST all_layers AND NOT first IN_LIST layers)
        list(APPEND errors "${rel} includes \"${header}\", but the ${dir} library does not link the ${first} library")
      elseif(NOT dir STREQUAL "shell" AND header MATCHES "^Q[A-Za-z]*(/|$)")
        list(APPEND errors "${rel} includes <${header}>: only the shell may use Qt")
      endif()
    endforeach()
  endforeach()
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Includes against the layering:\n  ${text}")
  endif()
endfunction()

# Script mode, for the check in the build (see pelvance_library).
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED PELVANCE_CHECK_DIR)
  string(REPLACE "," ";" layers "${PELVANCE_CHECK_LAYERS}")
  pelvance_check_layer(${PELVANCE_CHECK_SRC} ${PELVANCE_CHECK_DIR} "${layers}")
  return()
endif()

# pelvance_test(NAME DIR DEPS...): one GoogleTest executable of every .cpp in tests/DIR.
function(pelvance_test name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} pelvance_testsupport GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PELVANCE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELVANCE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
