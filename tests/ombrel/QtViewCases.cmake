# Run after the view's QTest program is built: writes OUT, a CTest file with one test per case
# of PROGRAM (each test function, and each data row of one that has rows), run alone under its
# own virtual X server, in the environment TEST_ENV (a list) besides its own.
# Run as: cmake -DPROGRAM=... -DXVFB_RUN=... -DOUT=... -DTEST_ENV=... -P QtViewCases.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} -datatags
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -datatags did not list its cases (${status}):\n${errors}")
endif()
get_filename_component(name ${PROGRAM} NAME)
# One line per case: the class, the function and, for a data row, its tag.
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(tests "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[^ ]+ ([^ ]+)( (.+))?$")
    message(FATAL_ERROR "${PROGRAM} -datatags: unexpected line \"${line}\"")
  endif()
  set(case ${CMAKE_MATCH_1})
  if(CMAKE_MATCH_3)
    string(APPEND case ":${CMAKE_MATCH_3}")
  endif()
  string(APPEND tests
    "add_test([=[${name}:${case}]=] [=[${XVFB_RUN}]=] -a -s [=[-screen 0 1280x1024x24]=] "
    "[=[${PROGRAM}]=] [=[${case}]=])\n"
    # No session bus there: without one, the toolkit's attempt to start it leaks in libdbus.
    # No leak check at exit under the sanitizers: with Mesa's renderer loaded, LeakSanitizer's
    # tracer there now and then crashes after the case has passed.
    "set_tests_properties([=[${name}:${case}]=] PROPERTIES ENVIRONMENT "
    "[=[QT_QPA_PLATFORM=xcb;DBUS_SESSION_BUS_ADDRESS=disabled:;LSAN_OPTIONS=detect_leaks=0;${TEST_ENV}]=] "
    "TIMEOUT 120)\n")
endforeach()
if(tests STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} -datatags listed no case")
endif()
file(WRITE ${OUT} "${tests}")
