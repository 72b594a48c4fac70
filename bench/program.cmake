# The program itself, driven by the scenario runner (built with the tests).
if(TARGET scenario_program)
  trv_benchmark(program_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_bench.cpp
    DEPS bench_support scenario_program runtime_text)
endif()
