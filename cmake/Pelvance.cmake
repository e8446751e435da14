# pelvance_library(NAME DIR DEPS...): a static library of every .cpp in src/DIR.
# Sources are globbed so that a new file needs no edit here; CONFIGURE_DEPENDS
# makes the build notice added files.
function(pelvance_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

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
