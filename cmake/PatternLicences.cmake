# cmake -DPATTERNS=DIR -DOUT=DIR -DSOURCE=DIR -P PatternLicences.cmake
# Writes OUT/copyright, a machine-readable copyright file: the project's
# part (SOURCE/dist/debian/copyright*.in), then one stanza for each distinct
# licence note of the dictionary packages that the pattern files in
# PATTERNS name in their headers, with the files made from it. Several
# packages share one note; it is given once.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(GLOB tex_files ${PATTERNS}/*.tex)
list(SORT tex_files)
set(hashes "")
foreach(tex ${tex_files})
  file(STRINGS ${tex} notes REGEX "^% Copyright and licence: " LIMIT_COUNT 1)
  foreach(note ${notes})
    string(REGEX REPLACE "^% Copyright and licence: " "" source "${note}")
    get_filename_component(package_dir ${source} DIRECTORY)
    get_filename_component(package ${package_dir} NAME)
    if(EXISTS ${source})
      file(MD5 ${source} hash)
      if(NOT hash IN_LIST hashes)
        list(APPEND hashes ${hash})
        set(note_${hash} ${source})
      endif()
      get_filename_component(name ${tex} NAME)
      list(APPEND files_${hash} hyphenation/${name})
      if(NOT package IN_LIST packages_${hash})
        list(APPEND packages_${hash} ${package})
      endif()
    endif()
  endforeach()
endforeach()

file(READ ${SOURCE}/dist/debian/copyright.in text)
set(number 0)
foreach(hash ${hashes})
  math(EXPR number "${number} + 1")
  list(JOIN files_${hash} " " files)
  list(JOIN packages_${hash} ", " packages)
  string(APPEND text "\nFiles: ${files}\n"
         "Copyright: the authors named in the licence note of ${packages}\n"
         "License: hyphen-dictionary-${number}\n"
         "Comment: Converted from the dictionaries of ${packages}.\n")
endforeach()
file(READ ${SOURCE}/dist/debian/copyright-pelvance.in project_licence)
string(APPEND text "${project_licence}")
set(number 0)
foreach(hash ${hashes})
  math(EXPR number "${number} + 1")
  # The note as a licence text: every line indented, empty lines as " .".
  # Read whole: a list of lines would split them at every ";".
  file(READ ${note_${hash}} note)
  string(REGEX REPLACE "[ \t\r\n]+$" "" note "${note}")
  string(REPLACE "\n" "\n " note "${note}")
  string(REGEX REPLACE "\n[ \t]+\n" "\n .\n" note "${note}")
  string(REGEX REPLACE "\n[ \t]+\n" "\n .\n" note "${note}")
  string(APPEND text "\nLicense: hyphen-dictionary-${number}\n ${note}\n")
endforeach()
file(WRITE ${OUT}/copyright "${text}")
