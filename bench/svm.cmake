# SVM line parsing: lines per second of ReadLnSVM over a file-sized text.
add_executable(bench_svm ${CMAKE_CURRENT_LIST_DIR}/bench_svm.cpp)
target_link_libraries(bench_svm PRIVATE pardelkernel benchmark::benchmark)
