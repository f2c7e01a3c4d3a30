# gtm_more_bench: multinomial and incremental GTM training, timed per iteration or pass; it
# also writes the synthetic count file the multinomial run reads.
add_executable(gtm_more_bench ${CMAKE_CURRENT_LIST_DIR}/gtm_more_bench.cpp)
target_link_libraries(gtm_more_bench PRIVATE gtm_engine)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/gtm_more_bench.cpp PROPERTIES COMPILE_OPTIONS
                            "-Wno-psabi;-Wvector-operation-performance")
