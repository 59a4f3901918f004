# The layout file and tablet sheet parsers, and the reading of a scan for any layout they accept.
kv_add_fuzzer(scan_layout
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scan_layout_fuzz.cpp
  LIBS lumetra_scan)
