# Run as a script (cmake -P) for the layering check in the build; included by
# the top-level CMakeLists.txt otherwise.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Headers any code may include: the C++ standard library (lower-case names
# without an extension), the C standard library, and the compiler's vector
# intrinsics. Everything else that is not our own is a third-party or system
# header, allowed only where a library's ALLOW list names it.
set(PELVANCE_C_HEADERS assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h
  limits.h locale.h math.h setjmp.h stdalign.h stdarg.h stdbool.h stddef.h stdint.h stdio.h
  stdlib.h string.h tgmath.h uchar.h wchar.h wctype.h
  emmintrin.h immintrin.h nmmintrin.h pmmintrin.h smmintrin.h tmmintrin.h x86intrin.h
  xmmintrin.h arm_neon.h)
# ALLOW prefixes of the third-party libraries and of the system's interfaces.
set(PELVANCE_ALLOW_POSIX unistd.h fcntl.h sys/ dirent.h pthread.h signal.h sched.h linux/
  fnmatch.h pwd.h endian.h time.h poll.h iconv.h)
set(PELVANCE_ALLOW_ICU unicode/)
set(PELVANCE_ALLOW_UCHARDET uchardet.h)
set(PELVANCE_ALLOW_FREETYPE ft2build.h freetype/)
set(PELVANCE_ALLOW_FONTCONFIG fontconfig/)
set(PELVANCE_ALLOW_HARFBUZZ hb.h hb-)
set(PELVANCE_ALLOW_QT Q)
set(PELVANCE_ALLOW_X11 xcb/ X11/)
set(PELVANCE_ALLOW_LIBARCHIVE archive.h archive_entry.h)
set(PELVANCE_ALLOW_LIBXML2 libxml/)
set(PELVANCE_ALLOW_ZLIB zlib.h)
set(PELVANCE_ALLOW_POPPLER poppler/cpp/)
set(PELVANCE_ALLOW_LIBMOBI mobi.h)

# pelvance_library(NAME DIR DEPS... [ALLOW PREFIX...]): a static library of
# every .cpp in src/DIR (DIR may be nested, e.g. "platform/os"). Sources are
# globbed so that a new file needs no edit here; CONFIGURE_DEPENDS makes the
# build notice added files. Our own libraries among DEPS are linked PUBLIC,
# third-party ones PRIVATE: they belong to the library that wraps them.
#
# Every library shares src/ as its include root, so the layering is checked
# instead (see pelvance_check_includes): a file of src/DIR may include
# headers of DIR and of the layers that DEPS link (directly or through one
# another), the standard headers, and third-party or system headers that
# start with one of the ALLOW prefixes. The check runs at configure time and
# again in the build whenever a file of the layer changes; a violation stops
# either.
function(pelvance_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ALLOW")
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)

  set(layers ${dir})
  set(allow_all ${arg_ALLOW})
  foreach(dep ${arg_UNPARSED_ARGUMENTS})
    set(dep_layers)
    if(TARGET ${dep})
      get_target_property(dep_layers ${dep} PELVANCE_LAYERS)
    endif()
    if(dep_layers)
      target_link_libraries(${name} PUBLIC ${dep})
      list(APPEND layers ${dep_layers})
      get_target_property(dep_allow ${dep} PELVANCE_ALLOW_ALL)
      if(dep_allow)
        list(APPEND allow_all ${dep_allow})
      endif()
    else()
      target_link_libraries(${name} PRIVATE ${dep})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES layers)
  list(REMOVE_DUPLICATES allow_all)
  # What tests, benchmarks and tools that link this library may include.
  set_target_properties(${name} PROPERTIES PELVANCE_LAYERS "${layers}"
    PELVANCE_ALLOW_ALL "${allow_all}")
  pelvance_check_includes(${name} src/${dir} src/${dir} "${layers}" "${arg_ALLOW}")
endfunction()

# pelvance_check_includes(TARGET DIR LOCAL LAYERS ALLOW): checks the files of
# DIR (relative to the project) before TARGET is built; see
# pelvance_check_folder. Quoted includes that name a file of DIR or of
# LOCAL are the folder's own.
function(pelvance_check_includes target dir local layers allow)
  pelvance_check_folder(${PROJECT_SOURCE_DIR} ${dir} ${local} "${layers}" "${allow}")
  file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp
    ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  string(REPLACE ";" "," layer_list "${layers}")
  string(REPLACE ";" "," allow_list "${allow}")
  string(MAKE_C_IDENTIFIER "${dir}" stamp_name)
  set(stamp ${PROJECT_BINARY_DIR}/layers/${stamp_name}.checked)
  if(NOT TARGET ${stamp_name}_includes)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DPELVANCE_CHECK_ROOT=${PROJECT_SOURCE_DIR}
              -DPELVANCE_CHECK_DIR=${dir} -DPELVANCE_CHECK_LOCAL=${local}
              -DPELVANCE_CHECK_LAYERS=${layer_list} -DPELVANCE_CHECK_ALLOW=${allow_list}
              -P ${PROJECT_SOURCE_DIR}/cmake/Pelvance.cmake
      # Only Ninja creates an output's folder by itself; Makefiles do not.
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/layers
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/Pelvance.cmake
      COMMENT "Checking the includes of ${dir}" VERBATIM)
    add_custom_target(${stamp_name}_includes DEPENDS ${stamp})
  endif()
  add_dependencies(${target} ${stamp_name}_includes)
endfunction()

# pelvance_check_folder(ROOT DIR LOCAL LAYERS ALLOW): stops with an error
# naming the file and the header when a .cpp or .h of ROOT/DIR includes
#  - a path with a ".." part;
#  - a header of a layer (a folder of ROOT/src, the longest that prefixes
#    the header's path) that is not in LAYERS;
#  - any other header that is neither the folder's own (a quoted include
#    found beside the file or under ROOT/LOCAL), nor a standard header, nor
#    one that starts with an ALLOW prefix.
function(pelvance_check_folder root dir local layers allow)
  set(src ${root}/src)
  file(GLOB_RECURSE subdirs LIST_DIRECTORIES true ${src}/*)
  set(all_layers)
  foreach(d ${subdirs})
    if(IS_DIRECTORY ${d})
      file(RELATIVE_PATH n ${src} ${d})
      list(APPEND all_layers ${n})
    endif()
  endforeach()
  file(GLOB files ${root}/${dir}/*.cpp ${root}/${dir}/*.h)
  set(errors)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${root} ${f})
    get_filename_component(here ${f} DIRECTORY)
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*" "\\1" open "${line}")
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
      # The layer whose folder is the longest prefix of the header's path.
      set(layer)
      foreach(l ${all_layers})
        string(LENGTH "${l}" len)
        string(LENGTH "${layer}" best)
        string(FIND "${header}" "${l}/" at)
        if(at EQUAL 0 AND len GREATER best)
          set(layer ${l})
        endif()
      endforeach()
      set(own FALSE)
      if(open STREQUAL "\"" AND (EXISTS ${here}/${header} OR EXISTS ${root}/${local}/${header}))
        set(own TRUE)
      endif()
      set(allowed FALSE)
      foreach(prefix ${allow})
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          set(allowed TRUE)
        endif()
      endforeach()
      if(header MATCHES "(^|/)\\.\\.(/|$)")
        list(APPEND errors "${rel} includes \"${header}\": a path with \"..\" hides which layer it reaches")
      elseif(layer AND NOT own)
        if(NOT layer IN_LIST layers)
          list(APPEND errors "${rel} includes \"${header}\", but ${dir} does not link the ${layer} library")
        endif()
      elseif(own OR allowed OR header MATCHES "^[a-z_0-9]+$" OR header IN_LIST PELVANCE_C_HEADERS)
      elseif(header MATCHES "^Q[A-Za-z]*(/|$)")
        list(APPEND errors "${rel} includes <${header}>: only the shell may use Qt")
      else()
        list(APPEND errors "${rel} includes <${header}>, which ${dir} may not use: third-party and system headers belong to the library that wraps them")
      endif()
    endforeach()
  endforeach()
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Includes against the layering:\n  ${text}")
  endif()
endfunction()

# Script mode, for the check in the build (see pelvance_check_includes).
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED PELVANCE_CHECK_DIR)
  string(REPLACE "," ";" layers "${PELVANCE_CHECK_LAYERS}")
  string(REPLACE "," ";" allow "${PELVANCE_CHECK_ALLOW}")
  pelvance_check_folder(${PELVANCE_CHECK_ROOT} ${PELVANCE_CHECK_DIR} ${PELVANCE_CHECK_LOCAL}
    "${layers}" "${allow}")
  return()
endif()

# pelvance_link_layers(OUT_LAYERS OUT_ALLOW DEPS...): the layers and the
# third-party headers that code linking DEPS may include.
function(pelvance_link_layers out_layers out_allow)
  set(layers)
  set(allow)
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      get_target_property(dep_layers ${dep} PELVANCE_LAYERS)
      get_target_property(dep_allow ${dep} PELVANCE_ALLOW_ALL)
      if(dep_layers)
        list(APPEND layers ${dep_layers})
      endif()
      if(dep_allow)
        list(APPEND allow ${dep_allow})
      endif()
    endif()
  endforeach()
  set(${out_layers} "${layers}" PARENT_SCOPE)
  set(${out_allow} "${allow}" PARENT_SCOPE)
endfunction()

# pelvance_pch(TARGET): TARGET, a test program, includes the headers
# pelvance_testsupport precompiles (tests/CMakeLists.txt). Reading them is
# most of a test file's compile; precompiled once, they make the test
# programs about half as costly to build. Off with -DPELVANCE_PCH=OFF (which
# also shows a test file that forgot one of their includes).
function(pelvance_pch target)
  if(PELVANCE_PCH)
    target_precompile_headers(${target} REUSE_FROM pelvance_testsupport)
    pelvance_pch_warnings(${target})
  endif()
endfunction()

# pelvance_pch_warnings(TARGET): Code inlined from a precompiled header loses
# its standing as a system header's: GCC then reports the standard string's
# known false bounds warnings (array-bounds, stringop-*) where test code
# builds a string. Every target compiled with the tests' precompiled header
# (the test support that makes it, the test programs that reuse it) is
# spared them; the libraries' code keeps these checks.
function(pelvance_pch_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
      -Wno-stringop-overread -Wno-restrict)
  endif()
endfunction()

# pelvance_test(NAME DIR DEPS...): one GoogleTest executable of every .cpp in tests/DIR.
function(pelvance_test name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  pelvance_pch(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} pelvance_testsupport GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PELVANCE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELVANCE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # unit_tests builds every one of them (the sanitizer build builds only those).
  if(NOT TARGET unit_tests)
    add_custom_target(unit_tests)
  endif()
  add_dependencies(unit_tests ${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS unit ENVIRONMENT "${PELVANCE_TEST_ENV}")
  # A test may include the library it tests and what that links, GoogleTest,
  # and the shared fixtures of tests/.
  pelvance_link_layers(layers allow ${ARGN})
  pelvance_check_includes(${name} tests/${dir} tests "${layers}" "${allow};gtest/;gmock/")
endfunction()
