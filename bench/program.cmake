# The program itself at the desktop, driven by the scenario runner (built with the tests).
if(TARGET scenario_program AND TRV_BUILD_GUI)
  trv_benchmark(program_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_bench.cpp
    DEPS bench_support scenario_program gui_desktop runtime_text Qt6::Widgets)
  # The program's own `slots` (FormGlobals) would meet Qt's keyword macro.
  target_compile_definitions(program_bench PRIVATE QT_NO_KEYWORDS)
  set_tests_properties(bench.program_bench PROPERTIES ENVIRONMENT
    "TRV_BENCH_SMALL=1;QT_QPA_PLATFORM=offscreen")
endif()
