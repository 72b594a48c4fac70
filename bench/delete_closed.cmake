trv_benchmark(delete_closed_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/delete_closed_bench.cpp
  DEPS bench_support cases_caselist core_data core_jobs runtime_data runtime_store runtime_text
  runtime_ui SQLite::SQLite3)
