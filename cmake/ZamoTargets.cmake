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
# test executables. Two header images serve every target: one for the libraries and programs, one
# for the test executables (an image per target, 51 of them at about 5 s each, added a third to the
# unity build of `make build`). clang accepts an image built with other definitions (a target's own
# ZAMO_* paths, Qt's module defines) as long as the compile flags agree, and every target takes
# those from zamo_build_options.
# With clang they cut the sanitizer build from 25 to 15 CPU minutes. Every build uses them (see the
# unity build in CMakeLists.txt): a file that compiles only with the headers precompiled before it
# must fail in CI as in a user's build. With g++ 12 an image is about 100 MB that each translation
# unit maps; with the unity build and the two images, the g++ Release build measured 4 CPU minutes.
option(ZAMO_PCH "Precompile the common Qt and GoogleTest headers" ON)
set(ZAMO_PCH_HEADERS <QString> <QList>)

# The targets that build the two header images, each from an empty source of its own.
function(zamo_add_pch_target name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  set(anchor ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${anchor})
    file(WRITE ${anchor} "// Builds the precompiled header image of ${name}.\n")
  endif()
  add_library(${name} OBJECT ${anchor})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zamo_build_options)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without its time stamp the header image is the same for the same input, so ccache can keep
    # the files built with it.
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

function(zamo_precompile target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT ZAMO_PCH)
    return()
  endif()
  set(image zamo_pch_sources)
  if(ARG_TESTS)
    set(image zamo_pch_tests)
  endif()
  if(NOT TARGET ${image})
    if(ARG_TESTS)
      zamo_add_pch_target(${image} HEADERS ${ZAMO_PCH_HEADERS} <gtest/gtest.h> LIBS Qt6::Core GTest::gtest)
    else()
      zamo_add_pch_target(${image} HEADERS ${ZAMO_PCH_HEADERS} LIBS Qt6::Core)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${image})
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
