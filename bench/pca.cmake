# Principal components of the dense model's initialisation: 3-component NIPALS.
add_executable(bench_nipals ${CMAKE_CURRENT_LIST_DIR}/bench_nipals.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/isa_benchmark_main.cpp)
target_link_libraries(bench_nipals PRIVATE numerics benchmark::benchmark)
