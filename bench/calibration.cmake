# calibration_bench: the whole calibration (response, target, table, key points) for 256
# measured levels, smooth and noisy, and the key-point fit on its own.
add_executable(calibration_bench ${CMAKE_CURRENT_LIST_DIR}/calibration_bench.cpp)
target_link_libraries(calibration_bench PRIVATE lumetra_calibration benchmark::benchmark)
