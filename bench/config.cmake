# Writing and reading configuration files of 10,000 printers, paper sizes and header bitmaps,
# against a plain std::getline loop over the same file.
add_executable(config_bench ${CMAKE_CURRENT_LIST_DIR}/config_bench.cpp)
target_link_libraries(config_bench PRIVATE kelvaro_config platform benchmark::benchmark)

# kelvaroctl_bench: kelvaroctl's check and set on files of 10,000 to 50,000 printer entries.
add_executable(kelvaroctl_bench ${CMAKE_CURRENT_LIST_DIR}/kelvaroctl_bench.cpp)
target_link_libraries(kelvaroctl_bench PRIVATE kelvaro_cli benchmark::benchmark)
