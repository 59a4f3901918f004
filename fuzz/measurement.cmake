# Measurement file parsing, and the calibration of whatever it accepts.
kv_add_fuzzer(measurement_file
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/measurement_fuzz.cpp
  LIBS lumetra_calibration)
# The key-point fit runs tens of thousands of integer comparisons per input, far from anything
# the input spells: tracing their operands (which guides the mutation of compared bytes) would
# take most of each run. Its edges are still covered.
set_source_files_properties(${PROJECT_SOURCE_DIR}/lumetra/calibration/key_points.cpp
  TARGET_DIRECTORY lumetra_calibration
  PROPERTIES COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
