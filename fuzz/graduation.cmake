# Graduation file line parsing (Part 5.2) and the curve arithmetic on what it loads (Part 5.1).
kv_add_fuzzer(graduation_file
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/graduation_fuzz.cpp
  LIBS lumetra_curve)
