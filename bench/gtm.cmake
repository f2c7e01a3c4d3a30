# gtm_bench: classic GTM training from an SVM file, timed per EM iteration.
add_executable(gtm_bench ${CMAKE_CURRENT_LIST_DIR}/gtm_bench.cpp)
target_link_libraries(gtm_bench PRIVATE gtm_engine)

# gtm_kernels_bench: each classic kernel and the incremental step per call, at every level.
add_executable(gtm_kernels_bench ${CMAKE_CURRENT_LIST_DIR}/gtm_kernels_bench.cpp)
target_link_libraries(gtm_kernels_bench PRIVATE gtm_engine)
