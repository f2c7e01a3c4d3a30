# Dense kernel routines of the training path: column normalisation, Cholesky and solves,
# and the matrix text blocks of the result files.
add_executable(bench_linalg ${CMAKE_CURRENT_LIST_DIR}/bench_linalg.cpp)
target_link_libraries(bench_linalg PRIVATE numerics benchmark::benchmark benchmark::benchmark_main)
