# pardel_library(NAME DIR [DEPS ...]): a static library of every .cpp directly in DIR.
function(pardel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# Every test's scratch files go to a folder of the build tree, never to the system's temporary
# folder: PARDEL_TEST_ENV is the environment that says so, for a test's ENVIRONMENT property.
set(PARDEL_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp)
file(MAKE_DIRECTORY ${PARDEL_TEST_TMPDIR})
set(PARDEL_TEST_ENV "TMPDIR=${PARDEL_TEST_TMPDIR};TEST_TMPDIR=${PARDEL_TEST_TMPDIR}")

# pardel_gtest_discover(TARGET [ENV NAME=VALUE...] [TIMEOUT seconds]): the GoogleTest cases of
# TARGET, each a test of its own in PARDEL_TEST_ENV and the entries of ENV. The discovery cannot
# pass a list on as one property, so a script run after it sets the environment.
function(pardel_gtest_discover target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENV" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  set(env ${PARDEL_TEST_ENV} ${ARG_ENV})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  file(WRITE ${script}
    "if(DEFINED ${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT "
    "[==[${env}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# pardel_gtest(NAME [TIMEOUT seconds] [DEPS ...]): a GoogleTest program of every .cpp in the
# current folder; its fixtures are found through PARDEL_FIXTURES, the folder itself, and the
# shared test helpers of tests/support are on its include path. Each test may take 300 s unless
# TIMEOUT says otherwise.
function(pardel_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pardel_test_support GTest::gtest
                                        GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE PARDEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}")
  pardel_gtest_discover(${name} TIMEOUT ${ARG_TIMEOUT})
endfunction()

# pardel_layer_check(LOWER UPPER): a test that fails when a file of the library LOWER includes
# a header of the library UPPER, which sits above it.
function(pardel_layer_check lower upper)
  if(PARDEL_FUZZ) # no tests in that build
    return()
  endif()
  get_target_property(lower_dir ${lower} SOURCE_DIR)
  get_target_property(lower_files ${lower} SOURCES)
  get_target_property(upper_files ${upper} SOURCES)
  list(FILTER upper_files INCLUDE REGEX "\\.h$")
  list(TRANSFORM lower_files PREPEND ${lower_dir}/)
  add_test(NAME layer_check_${lower}
           COMMAND ${CMAKE_COMMAND} "-DFILES=${lower_files}" "-DHEADERS=${upper_files}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayer.cmake)
endfunction()
