# Singular value decomposition of the engine's basis matrix sizes.
add_executable(bench_svd ${CMAKE_CURRENT_LIST_DIR}/bench_svd.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/isa_benchmark_main.cpp)
target_link_libraries(bench_svd PRIVATE numerics benchmark::benchmark)
