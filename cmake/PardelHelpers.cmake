# pardel_library(NAME DIR [DEPS ...]): a static library of every .cpp directly in DIR.
function(pardel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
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
