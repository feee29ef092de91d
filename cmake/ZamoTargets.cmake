# Build options every target of the project shares: warnings and, when asked for, sanitizers.
add_library(zamo_build_options INTERFACE)
target_compile_options(zamo_build_options INTERFACE -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Table-driven tests initialise structs derived from an input struct without inner braces, which
  # C++17 allows; only clang asks for the braces.
  target_compile_options(zamo_build_options INTERFACE -Wno-missing-braces)
endif()
target_compile_definitions(zamo_build_options INTERFACE QT_NO_KEYWORDS)
if(ZAMO_SANITIZE)
  target_compile_options(zamo_build_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zamo_build_options INTERFACE -fsanitize=address,undefined)
endif()

# Precompiled headers: QString and QList, which nearly every file includes, and GoogleTest for the
# test executables. Each target builds its own (flags and definitions differ between targets).
# With clang they cut the sanitizer build from 25 to 15 CPU minutes, so `make build` turns them on.
# Off by default: with g++ 12 every header file is a 100 MB image that each translation unit maps,
# and the sanitizer build measured slower with them (34 CPU minutes against 27 without).
option(ZAMO_PCH "Precompile the common Qt and GoogleTest headers" OFF)
set(ZAMO_PCH_HEADERS <QString> <QList>)

function(zamo_precompile target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT ZAMO_PCH)
    return()
  endif()
  set(headers ${ZAMO_PCH_HEADERS})
  if(ARG_TESTS)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without its time stamp the header image is the same for the same input, so ccache can keep
    # the files built with it.
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# zamo_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per source folder; headers are included as "folder/file.h" from src/.
function(zamo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC zamo_build_options ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  zamo_precompile(${name})
endfunction()

# zamo_add_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable per source folder, discovered test by test. The test main selects the
# offscreen Qt platform; fixtures are found through zamo::test::fixturePath (tests/support).
function(zamo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zamo_test_support zamo_build_options)
  zamo_precompile(${name} TESTS)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
endfunction()
