# Graduation file line parsing and the curve arithmetic on what it loads.
kv_add_fuzzer(graduation_file
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/graduation_fuzz.cpp
  LIBS lumetra_curve)
