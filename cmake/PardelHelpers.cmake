# pardel_library(NAME DIR [DEPS ...]): a static library of every .cpp directly in DIR.
function(pardel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# pardel_gtest(NAME [DEPS ...]): a GoogleTest program of every .cpp in the current folder;
# its fixtures are found through PARDEL_FIXTURES, the folder itself, and the shared test helpers
# of tests/support are on its include path.
function(pardel_gtest name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pardel_test_support GTest::gtest
                                        GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE PARDEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
