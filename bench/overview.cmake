if(TRV_BUILD_GUI)
  trv_benchmark(overview_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/overview_bench.cpp
    DEPS bench_support cases_overview core_program core_queues gui_desktop runtime_ui runtime_text
    Qt6::Widgets)
  # The program's own `slots` (FormGlobals) would meet Qt's keyword macro.
  target_compile_definitions(overview_bench PRIVATE QT_NO_KEYWORDS)
  # The desktop's windows on Qt's offscreen platform.
  set_tests_properties(bench.overview_bench PROPERTIES ENVIRONMENT
    "TRV_BENCH_SMALL=1;QT_QPA_PLATFORM=offscreen")
endif()
