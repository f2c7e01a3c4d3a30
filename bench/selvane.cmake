# The map viewer on a large map: reading its files, colouring by a field, browsing a record.
add_executable(bench_selvane ${CMAKE_CURRENT_LIST_DIR}/bench_selvane.cpp)
target_link_libraries(bench_selvane PRIVATE selvane_core benchmark::benchmark
                                            benchmark::benchmark_main)

if(PARDEL_GUI)
  add_executable(bench_selvane_window ${CMAKE_CURRENT_LIST_DIR}/bench_selvane_window.cpp)
  target_link_libraries(bench_selvane_window PRIVATE selvane_form)
endif()
