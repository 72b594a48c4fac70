trv_benchmark(print_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_bench.cpp
  DEPS bench_support cases_reports core_data gui_desktop runtime_report runtime_view runtime_text
  Qt6::Widgets Qt6::PrintSupport)
