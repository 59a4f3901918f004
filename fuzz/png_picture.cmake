# The test print's picture files: libpng's decoding of any PNG with the reader's transformations,
# and the checks that refuse what is not gray, opaque or small enough. libpng itself is the
# system's library, not instrumented: the coverage is our code's.
kv_add_fuzzer(png_picture SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_picture_fuzz.cpp LIBS kelvaro_dicomprint)
