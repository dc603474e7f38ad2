# Shared build helpers.

function(pagewick_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(PAGEWICK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# pagewick_module(NAME <name> [DEPS <targets...>])
# A static library made of every source in the calling folder (recursively),
# registered as part of pagewick_platform. Headers are included as "<folder>/<File>.h"
# relative to platform/.
function(pagewick_module)
  cmake_parse_arguments(M "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${M_NAME} STATIC ${_src})
  target_include_directories(${M_NAME} PUBLIC "${CMAKE_SOURCE_DIR}/platform")
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  pagewick_warnings(${M_NAME})
  set_property(GLOBAL APPEND PROPERTY PAGEWICK_PLATFORM_MODULES ${M_NAME})
endfunction()

# pagewick_test(NAME <name> SOURCES <files...> [DEPS <targets...>])
# One GoogleTest executable; every test case becomes a ctest entry.
function(pagewick_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE pagewick_testsupport ${T_DEPS})
  pagewick_warnings(${T_NAME})
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# Every test folder below tests/ that holds .cpp files becomes one test executable,
# test_<folder path with _>, linked to everything.
function(pagewick_test_folder dir)
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT _src)
    return()
  endif()
  file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}/tests" "${dir}")
  string(REGEX REPLACE "[/ -]" "_" _name "${_rel}")
  string(TOLOWER "${_name}" _name)
  pagewick_test(NAME test_${_name} SOURCES ${_src} DEPS pagewick_app)
endfunction()
