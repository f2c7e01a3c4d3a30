# Manifold viewer: building the scene of a large map, and redrawing it while orbiting.
add_executable(bench_ombrel ${CMAKE_CURRENT_LIST_DIR}/bench_ombrel.cpp)
target_link_libraries(bench_ombrel PRIVATE ombrel_core benchmark::benchmark)

if(PARDEL_GUI)
  # Needs a display: xvfb-run -a build/bench/bench_ombrel_frames
  find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets OpenGL OpenGLWidgets)
  add_executable(bench_ombrel_frames ${CMAKE_CURRENT_LIST_DIR}/bench_ombrel_frames.cpp)
  target_link_libraries(bench_ombrel_frames PRIVATE ombrel_gui)
endif()
