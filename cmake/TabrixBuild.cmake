# Compiler flags and helpers shared by every folder.

# Results must not depend on how the compiler fuses or reorders floating-point operations.
set(TABRIX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
add_compile_options(-ffp-contract=off -fno-fast-math ${TABRIX_WARNINGS})

# Debug information stays in one .dwo file beside each object instead of being copied into every
# program that links the object: the 80-odd test programs link the same libraries, so this halves
# the build tree and shortens each link. gdb reads the .dwo files in place.
add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)

if(TABRIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tabrix_library(<target>): the static library of a top-level folder not yet split into components.
# Each sub-folder that holds code adds its sources with target_sources(<target> PRIVATE ...).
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

# The target of a component or layer folder: "tabrix_" and the folder without "libs/", "/" as "_"
# (libs/common/text -> tabrix_common_text, platform/ui -> tabrix_platform_ui, core -> tabrix_core).
function(tabrix_component_target folder out)
  string(REGEX REPLACE "^libs/" "" name "${folder}")
  string(REPLACE "/" "_" name "${name}")
  set(${out} tabrix_${name} PARENT_SCOPE)
endfunction()

# The layer (an entry of TABRIX_LAYERS) that holds `folder`.
function(tabrix_layer_of folder out)
  set(found "")
  foreach(layer IN LISTS TABRIX_LAYERS)
    if(folder STREQUAL layer OR folder MATCHES "^${layer}/")
      string(LENGTH "${layer}" length)
      string(LENGTH "${found}" found_length)
      if(length GREATER found_length)
        set(found ${layer})
      endif()
    endif()
  endforeach()
  if(found STREQUAL "")
    message(FATAL_ERROR "${folder} lies in no layer of TABRIX_LAYERS")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tabrix_component(<folder> SOURCES ... [DEPENDS <folder>...] [THROUGH <shared library> <folder>...]
#                  [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Called in the CMakeLists.txt of <folder> (a sub-folder, from the source root, e.g.
# libs/common/text): the folder's static library, named by tabrix_component_target. It links PUBLIC
# to the components it declares in DEPENDS (their folders; a layer folder not yet split into
# components stands for its whole library) and to PUBLIC_LIBS, PRIVATE to PRIVATE_LIBS (outside
# libraries). The components after THROUGH are declared as well but reached through the shared
# library that carries them, which is linked in their place. The declaration is recorded for the
# layering check (cmake/check_layering.py): every component whose headers the folder's code, tests
# or benchmarks include must be in DEPENDS or THROUGH.
function(tabrix_component folder)
  cmake_parse_arguments(C "" "" "SOURCES;DEPENDS;THROUGH;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT here STREQUAL folder)
    message(FATAL_ERROR "tabrix_component(${folder}) must be declared in ${folder}/CMakeLists.txt, not in ${here}")
  endif()
  if(NOT C_SOURCES)
    message(FATAL_ERROR "tabrix_component(${folder}) has no SOURCES")
  endif()
  tabrix_layer_of(${folder} layer)
  tabrix_component_target(${folder} target)
  add_library(${target} STATIC ${C_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  foreach(dep IN LISTS C_DEPENDS)
    tabrix_component_target(${dep} dep_target)
    target_link_libraries(${target} PUBLIC ${dep_target})
  endforeach()
  if(C_THROUGH)
    list(POP_FRONT C_THROUGH shared_library)
    target_link_libraries(${target} PUBLIC ${shared_library})
    list(APPEND C_DEPENDS ${C_THROUGH})
  endif()
  target_link_libraries(${target} PUBLIC ${C_PUBLIC_LIBS} PRIVATE ${C_PRIVATE_LIBS})
  list(JOIN C_DEPENDS " " declared)
  set_property(GLOBAL APPEND PROPERTY TABRIX_COMPONENT_DECLARATIONS "component ${folder} ${declared}")
  set_property(GLOBAL APPEND PROPERTY TABRIX_COMPONENTS_OF_${layer} ${target})
endfunction()

# tabrix_layer_library(<layer folder>): the whole layer as one INTERFACE target (tabrix_common for
# libs/common), linking every component declared in it so far, for the folders that do not yet name
# the components they use. Called at the end of the layer's CMakeLists.txt.
function(tabrix_layer_library layer)
  tabrix_component_target(${layer} target)
  get_property(components GLOBAL PROPERTY TABRIX_COMPONENTS_OF_${layer})
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${components})
endfunction()

# tabrix_vocabulary_header(<header>): a generated header of constants only (no code, no includes of
# the project's), which every layer may include; the layering check lets its includes through.
function(tabrix_vocabulary_header header)
  set_property(GLOBAL APPEND PROPERTY TABRIX_COMPONENT_DECLARATIONS "vocabulary ${header}")
endfunction()

# tabrix_write_component_declarations(<file>): the layers, the components and, for each layer folder
# that declared none or is still one library (tabrix_library) beside the components split out of
# it, the folder as one component; the input of the layering check.
function(tabrix_write_component_declarations file)
  set(text "# Written by CMake from the tabrix_component declarations, for cmake/check_layering.py.\n")
  foreach(layer IN LISTS TABRIX_LAYERS)
    string(APPEND text "layer ${layer}\n")
  endforeach()
  get_property(declarations GLOBAL PROPERTY TABRIX_COMPONENT_DECLARATIONS)
  foreach(line IN LISTS declarations)
    string(APPEND text "${line}\n")
  endforeach()
  foreach(layer IN LISTS TABRIX_LAYERS)
    get_property(components GLOBAL PROPERTY TABRIX_COMPONENTS_OF_${layer})
    tabrix_component_target(${layer} layer_target)
    set(one_library FALSE)
    if(TARGET ${layer_target})
      get_target_property(layer_type ${layer_target} TYPE)
      if(NOT layer_type STREQUAL "INTERFACE_LIBRARY")
        set(one_library TRUE)
      endif()
    endif()
    if((NOT components OR one_library) AND EXISTS ${PROJECT_SOURCE_DIR}/${layer})
      string(APPEND text "folder ${layer}\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()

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

# tabrix_component_tests(<folder> SOURCES ... [THROUGH <shared library>] [LIBS ...] [DEFINITIONS ...]):
# the one GoogleTest program of the component <folder>, <component target>_tests, from all its test
# sources, linked to the component and LIBS. THROUGH links the shared library that carries the
# component in its place, so that its exported interface is what the tests call. DEFINITIONS are
# compile definitions of the program (test data folders).
function(tabrix_component_tests folder)
  if(NOT TABRIX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "THROUGH" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  tabrix_component_target(${folder} component)
  set(under_test ${component})
  if(T_THROUGH)
    set(under_test ${T_THROUGH})
  endif()
  tabrix_add_test(${component}_tests SOURCES ${T_SOURCES} LIBS ${under_test} ${T_LIBS})
  target_compile_definitions(${component}_tests PRIVATE ${T_DEFINITIONS})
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
