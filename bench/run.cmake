# run_bench: whole classic runs of the map builder (training, projection, result files).
add_executable(run_bench ${CMAKE_CURRENT_LIST_DIR}/run_bench.cpp)
target_link_libraries(run_bench PRIVATE quillon_runs)
