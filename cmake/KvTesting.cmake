# kv_add_gtest(NAME SOURCES a.cpp b.cpp LIBS x y [UI] [PROPERTIES name value ...])
# Builds one GoogleTest executable and registers each of its tests with CTest, run in the
# executable's build folder. KV_SOURCE_DIR (the repository root) is compiled in. UI tests
# run offscreen. PROPERTIES are further CTest properties (RESOURCE_LOCK, for example).
function(kv_add_gtest name)
  cmake_parse_arguments(KV "UI" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${KV_SOURCES})
  target_link_libraries(${name} PRIVATE ${KV_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(properties ${KV_PROPERTIES})
  if(KV_UI)
    list(APPEND properties ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${properties})
endfunction()
