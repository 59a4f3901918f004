# apply's desired state: JSON read, checked and applied to a configuration twice.
kv_add_fuzzer(desired_state SOURCES ${CMAKE_CURRENT_LIST_DIR}/desired_state_fuzz.cpp LIBS kelvaro_cli)
