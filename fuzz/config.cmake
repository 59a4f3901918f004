# The configuration file reader, fed from memory.
kv_add_fuzzer(config_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_reader_fuzz.cpp LIBS kelvaro_config platform)
