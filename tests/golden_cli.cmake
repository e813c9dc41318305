# The copy texts of torvane-cli on every race of tests/data/golden, compared byte for byte with the
# expected files: the program as a user runs it (arguments, file names, standard output), for a
# build whose programs run through an emulator (the Windows build under Wine).
#
#   cmake -DCLI=<torvane-cli> -DEMULATOR=<program|arg|...> -DGOLDEN=<tests/data/golden>
#         -DWORK=<scratch folder> -P golden_cli.cmake
foreach(var IN ITEMS CLI GOLDEN WORK)
  if(NOT ${var})
    message(FATAL_ERROR "golden_cli: give -D${var}=...")
  endif()
endforeach()

string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(GLOB days LIST_DIRECTORIES true ${GOLDEN}/*)
set(compared 0)
set(failures "")
foreach(day_dir IN LISTS days)
  if(NOT IS_DIRECTORY ${day_dir}/expected)
    continue()
  endif()
  get_filename_component(day ${day_dir} NAME)
  # A copy of the day, so that nothing the program writes lands in the repository.
  set(app ${WORK}/${day})
  file(COPY ${day_dir}/Data DESTINATION ${app})
  file(GLOB ra_files ${app}/Data/*.jvRA)
  list(GET ra_files 0 ra_file)
  get_filename_component(entry ${ra_file} NAME_WE)
  file(GLOB slots LIST_DIRECTORIES true ${day_dir}/expected/slot*)
  foreach(slot_dir IN LISTS slots)
    get_filename_component(slot ${slot_dir} NAME)
    string(SUBSTRING ${slot} 4 -1 race)
    math(EXPR race "${race}")  # "07" -> 7
    file(GLOB expected_files ${slot_dir}/copy-*.txt)
    foreach(expected IN LISTS expected_files)
      get_filename_component(name ${expected} NAME_WE)
      string(SUBSTRING ${name} 5 -1 kind)
      set(got ${WORK}/${day}-${slot}-${kind}.txt)
      execute_process(
        COMMAND ${EMULATOR} ${CLI} --app-dir ${app} copy ${kind} --day ${entry} --race ${race}
        OUTPUT_FILE ${got} ERROR_VARIABLE error RESULT_VARIABLE result)
      math(EXPR compared "${compared} + 1")
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${got}
                      RESULT_VARIABLE different)
      if(NOT result EQUAL 0 OR different)
        string(APPEND failures "  ${day} ${slot} ${kind}: exit ${result} ${error}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(compared EQUAL 0)
  message(FATAL_ERROR "golden_cli: no copy text found under ${GOLDEN}")
endif()
if(failures)
  message(FATAL_ERROR "golden_cli: copy texts that differ from the expected bytes:\n${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "golden_cli: ${compared} copy texts agree")
