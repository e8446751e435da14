# cmake -DPATTERNS=DIR -DOUT=DIR -P PatternLicences.cmake
# Copies the copyright note of every dictionary package that a pattern file
# in PATTERNS names in its header into OUT/<package>.copyright, so that the
# notes travel with the pattern files when they are installed.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(GLOB tex_files ${PATTERNS}/*.tex)
foreach(tex ${tex_files})
  file(STRINGS ${tex} notes REGEX "^% Copyright and licence: " LIMIT_COUNT 1)
  foreach(note ${notes})
    string(REGEX REPLACE "^% Copyright and licence: " "" source "${note}")
    get_filename_component(package_dir ${source} DIRECTORY)
    get_filename_component(package ${package_dir} NAME)
    if(EXISTS ${source})
      configure_file(${source} ${OUT}/${package}.copyright COPYONLY)
    endif()
  endforeach()
endforeach()
