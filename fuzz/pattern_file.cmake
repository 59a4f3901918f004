# Test-pattern bitmap files: the header check, Qt Gui's BMP decoder with the format fixed, the
# conversion to the file's depth (8-bit indexed for 1, 4 and 8 bits) and the scaling to 512 x 512.
# Qt itself is the system's library, not instrumented: the fuzzer's coverage is our code's, and
# AddressSanitizer sees Qt's memory only through the allocator and the C library calls.
kv_add_fuzzer(pattern_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/pattern_file_fuzz.cpp LIBS lumetra_pattern_file)
