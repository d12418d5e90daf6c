# The statistics-package readers under arbitrary bytes: the sample files and their prefixes
# replayed through each fuzz entry, and, with libFuzzer, a bounded fuzzing run from them.
set(_stats_seeds ${CMAKE_CURRENT_SOURCE_DIR}/../tests/data)
set(_stats_seed_dta ${_stats_seeds}/pandas_strl_118.dta ${_stats_seeds}/statacar.dta ${_stats_seeds}/nonint.dta
  ${_stats_seeds}/missings_msf.dta ${_stats_seeds}/pandas_labels_114.dta)
set(_stats_seed_sav ${_stats_seeds}/testdata.sav ${_stats_seeds}/electric.sav)
set(_stats_seed_por ${_stats_seeds}/dates.por)
set(_stats_seed_xpt ${_stats_seeds}/haven.xpt ${_stats_seeds}/chars.xpt)
set(_stats_seed_sas_program ${_stats_seeds}/program.sas)
foreach(reader dta sav por xpt sas_program)
  set(_entry ${reader}_reader_fuzz.cpp)
  if(reader STREQUAL "sas_program")
    set(_entry sas_program_fuzz.cpp)
  endif()
  add_executable(tabrixio_${reader}_fuzz_replay ${_entry} stats_fuzz_common.cpp
    ${PROJECT_SOURCE_DIR}/data/workfile/fuzz/fuzz_replay.cpp)
  target_link_libraries(tabrixio_${reader}_fuzz_replay PRIVATE tabrixio_core)
  target_include_directories(tabrixio_${reader}_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME tabrixio_${reader}_fuzz_replay COMMAND tabrixio_${reader}_fuzz_replay ${_stats_seed_${reader}})
  if(TABRIXIO_HAS_LIBFUZZER)
    add_executable(tabrixio_${reader}_fuzz ${_entry} stats_fuzz_common.cpp)
    target_compile_options(tabrixio_${reader}_fuzz PRIVATE -fsanitize=fuzzer,address)
    target_link_options(tabrixio_${reader}_fuzz PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(tabrixio_${reader}_fuzz PRIVATE tabrixio_core)
    target_include_directories(tabrixio_${reader}_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
    add_test(NAME tabrixio_${reader}_fuzz_run
      COMMAND tabrixio_${reader}_fuzz -runs=2000 -max_len=65536 ${_stats_seed_${reader}})
  endif()
endforeach()
