# Compiler flags and helpers shared by every folder.

# Results must not depend on how the compiler fuses or reorders floating-point operations.
set(TABRIX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
add_compile_options(-ffp-contract=off -fno-fast-math ${TABRIX_WARNINGS})

if(TABRIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tabrix_library(<target> <folder>): the static library of a top-level folder. Each sub-folder that
# holds code adds its sources with target_sources(<target> PRIVATE ...).
function(tabrix_library target)
  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# tabrix_add_subfolders(<name>...): add each listed sub-folder that has a CMakeLists.txt.
macro(tabrix_add_subfolders)
  foreach(sub ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endmacro()

# tabrix_add_test(<target> SOURCES ... LIBS ...): one GoogleTest program, registered with CTest.
function(tabrix_add_test target)
  if(NOT TABRIX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # CTest runs one test per core: two OpenMP threads a test keep the parallel code paths exercised
  # without the spinning of an oversubscribed machine.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TABRIX_CONFIG_DIR=${CMAKE_BINARY_DIR}/test-config;OMP_NUM_THREADS=2")
endfunction()

# tabrix_add_bench(<target> SOURCES ... LIBS ...): one Google Benchmark program (not run by CTest).
function(tabrix_add_bench target)
  if(NOT TABRIX_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
