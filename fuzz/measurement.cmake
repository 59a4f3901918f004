# Measurement file parsing, and the calibration of whatever it accepts.
kv_add_fuzzer(measurement_file
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/measurement_fuzz.cpp
  LIBS lumetra_calibration)
