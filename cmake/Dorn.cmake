# Build helpers shared by every folder.

function(dorn_add_leaf_dirs top)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${top})
    return()
  endif()
  if(${top} STREQUAL "fuzz" AND NOT DORN_FUZZ)
    return()
  endif()
  if(${top} STREQUAL "bench" AND NOT DORN_BENCH)
    return()
  endif()
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${top}/*CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(dir ${l} DIRECTORY)
    if(NOT dir MATCHES "/data(/|$)")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Precompiled Qt headers keep the build fast on small machines. The Qt libraries of the tree
# share one for each visibility they are compiled with, each made once: clang refuses a
# header made with another. gcc takes it and builds the same libraries byte for byte, so
# under gcc one header serves them all.
function(dorn_use_qt target)
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  set(pch dorn_qt_pch)
  set(flags)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(property CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
      get_target_property(value ${target} ${property})
      if(value)
        string(APPEND pch "_${value}")
        list(APPEND flags ${property} ${value})
      endif()
    endforeach()
  endif()
  if(NOT TARGET ${pch})
    add_library(${pch} STATIC ${CMAKE_SOURCE_DIR}/cmake/qt_pch.cpp)
    target_link_libraries(${pch} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
    if(flags)
      set_target_properties(${pch} PROPERTIES ${flags})
    endif()
    target_precompile_headers(${pch} PRIVATE <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets>)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# dorn_library(name [QT] SOURCES ... [DEPS ...])
# A static library holding a subsystem's logic; include paths are relative to the tree root.
function(dorn_library name)
  cmake_parse_arguments(A "QT" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  if(A_QT)
    dorn_use_qt(${name})
  endif()
endfunction()

# dorn_com_library(name SOURCES ... DEPS ...)
# A shared library in the program folder that registers itself after each build.
function(dorn_com_library name)
  cmake_parse_arguments(A "QT" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE dorn_com ${A_DEPS})
  set_target_properties(${name} PROPERTIES PREFIX "lib" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(A_QT)
    dorn_use_qt(${name})
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND $<TARGET_FILE:regsvr> $<TARGET_FILE:${name}>
    COMMENT "Registering ${name}" VERBATIM)
  add_dependencies(${name} regsvr)
  set_property(GLOBAL APPEND PROPERTY DORN_PROGRAM_PARTS ${name})
endfunction()

# dorn_test(name SOURCES ... [DEPS ...] [ARGS ...])
# A GoogleTest program run under CTest with the offscreen Qt platform.
function(dorn_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;ARGS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE dorn_test_main ${A_DEPS})
  target_compile_definitions(${name} PRIVATE
    DORN_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    DORN_SHARED_DATA="${CMAKE_SOURCE_DIR}/../shared/data"
    DORN_BIN_DIR="${DORN_BIN_DIR}")
  # Test code is light on loops and heavy on templates: unoptimised it compiles a third
  # faster and runs about as fast, since the code under test keeps the release flags.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O0>)
  # Every test program parses the same GoogleTest and Qt headers: one precompiled header,
  # built once with the test programs' flags, serves them all.
  if(NOT TARGET dorn_test_pch)
    add_library(dorn_test_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/test_pch.cpp)
    target_link_libraries(dorn_test_pch PRIVATE GTest::gtest GTest::gmock Qt6::Core Qt6::Gui Qt6::Widgets)
    target_compile_definitions(dorn_test_pch PRIVATE
      DORN_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
      DORN_SHARED_DATA="${CMAKE_SOURCE_DIR}/../shared/data"
      DORN_BIN_DIR="${DORN_BIN_DIR}")
    target_compile_options(dorn_test_pch PRIVATE $<$<CONFIG:Release>:-O0>)
    target_precompile_headers(dorn_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <QtCore/QtCore> <QtGui/QtGui>
                              <QtWidgets/QtWidgets>)
  endif()
  target_precompile_headers(${name} REUSE_FROM dorn_test_pch)
  add_test(NAME ${name} COMMAND ${name} ${A_ARGS})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DORN_COM_REGISTRY=${CMAKE_BINARY_DIR}/tests/registry.ini")
endfunction()

# dorn_bench(name SOURCES ... [DEPS ...])
function(dorn_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_DEPS})
endfunction()

# dorn_fuzz(name SOURCES ... [DEPS ...]): a libFuzzer target, built with ./test.sh --fuzz.
function(dorn_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# Data files of the program folder (data/), and the public datum-shift grid when present.
function(dorn_copy_program_data)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/data ${CMAKE_SOURCE_DIR}/data/*)
  set(outs)
  foreach(f IN LISTS files)
    if(f STREQUAL "README.md" OR f MATCHES "\\.sql$")
      continue()
    endif()
    add_custom_command(OUTPUT ${DORN_BIN_DIR}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/${f} ${DORN_BIN_DIR}/${f}
      DEPENDS ${CMAKE_SOURCE_DIR}/data/${f} VERBATIM)
    list(APPEND outs ${DORN_BIN_DIR}/${f})
  endforeach()
  set(grid ${CMAKE_SOURCE_DIR}/../shared/data/TKY2JGD.par)
  if(EXISTS ${grid})
    add_custom_command(OUTPUT ${DORN_BIN_DIR}/TKY2JGD.par
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${grid} ${DORN_BIN_DIR}/TKY2JGD.par
      DEPENDS ${grid} VERBATIM)
    list(APPEND outs ${DORN_BIN_DIR}/TKY2JGD.par)
  endif()
  add_custom_target(program_data ALL DEPENDS ${outs})
  file(MAKE_DIRECTORY ${DORN_BIN_DIR}/temp)
endfunction()
