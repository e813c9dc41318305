# A program's --version and --help: both exit 0 without a display; --version prints
# "NAME VERSION", the version of the top CMakeLists.txt; --help names --version.
#
#   cmake -DPROGRAM=<executable> -DNAME=torvane-cli -DVERSION=1.32 -P tests/version_help.cmake
set(no_display ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    --unset=QT_QPA_PLATFORM)
execute_process(COMMAND ${no_display} ${PROGRAM} --version
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "${NAME} ${VERSION}\n")
  message(FATAL_ERROR "${NAME} --version: exit ${status}, printed '${out}' '${err}'")
endif()
execute_process(COMMAND ${no_display} ${PROGRAM} --help
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "--version")
  message(FATAL_ERROR "${NAME} --help: exit ${status}, printed '${out}' '${err}'")
endif()
message("${NAME}: --version and --help")
