# kv_add_gtest(NAME SOURCES a.cpp b.cpp LIBS x y [UI])
# Builds one GoogleTest executable and registers each of its tests with CTest.
# UI tests run offscreen.
function(kv_add_gtest name)
  cmake_parse_arguments(KV "UI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KV_SOURCES})
  target_link_libraries(${name} PRIVATE ${KV_LIBS} GTest::gtest GTest::gtest_main)
  set(env "KV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(KV_UI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${env}")
endfunction()
