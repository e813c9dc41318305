# The folders of src/ in layers: each may include only its own headers and those of the folders
# before it in LAYERS; the window and the command line sit on top, side by side.
#
#   cmake -DSOURCE_DIR=<repository>/src -P tests/layering.cmake
#
# Prints every include that reaches upward or sideways and fails when there is one.
set(LAYERS racing shell archive analysis acquire simulation views pipeline export backtest auxiliary)
set(TOP app cli bridge)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layering: give -DSOURCE_DIR=<repository>/src")
endif()

set(violations 0)
set(allowed "")
foreach(folder IN LISTS LAYERS TOP)
  list(FIND TOP ${folder} top_index)
  if(top_index EQUAL -1)
    list(APPEND allowed ${folder})
    set(may_use ${allowed})
  else()
    set(may_use ${LAYERS} ${folder})
  endif()
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*$" "\\1" used "${line}")
      list(FIND may_use ${used} found)
      if(found EQUAL -1)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        message("layering: ${name} includes ${used}/, a folder above or beside ${folder}/")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "layering: ${violations} include(s) against the layers")
endif()
message("layering: every include of src/ reads downward")
