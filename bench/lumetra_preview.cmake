# lumetra_preview_bench: the preview's pixel mapping of one 512 x 512 pattern at 32 bits
# against memcpy of the same bytes, and the whole drag step offscreen.
if(KV_BUILD_UI)
  add_executable(lumetra_preview_bench ${CMAKE_CURRENT_LIST_DIR}/lumetra_preview_bench.cpp)
  target_link_libraries(lumetra_preview_bench PRIVATE
    lumetra_widgets lumetra_curvectrl lumetra_res lumetra_preview benchmark::benchmark Qt6::Widgets)
endif()
