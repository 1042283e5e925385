# Project-wide helpers: every library, plug-in, test and benchmark is added through these,
# so output folder, RPATH, warnings, sanitizers and test labels stay the same everywhere.

# One output folder for libraries and programs, plug-ins in "plugins/" beside it.
set(QUORVIS_OUTPUT_DIR "${CMAKE_BINARY_DIR}/bin")
set(QUORVIS_PLUGIN_DIR "${QUORVIS_OUTPUT_DIR}/plugins")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${QUORVIS_OUTPUT_DIR}")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${QUORVIS_OUTPUT_DIR}")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")

# Relative RPATH only: nothing absolute is compiled into the binaries.
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN;$ORIGIN/..")

set(QUORVIS_ROOT "${CMAKE_SOURCE_DIR}")
# The application root the host runs in, assembled by assets/CMakeLists.txt.
set(QUORVIS_RUN_ROOT "${CMAKE_BINARY_DIR}/root")
set(QUORVIS_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/scripts/sanitizers")

# Flags shared by all of our own targets.
add_library(quorvis_build_flags INTERFACE)
target_include_directories(quorvis_build_flags INTERFACE "${CMAKE_SOURCE_DIR}")
target_compile_options(quorvis_build_flags INTERFACE -Wall -Wextra)
if(QUORVIS_SANITIZE AND QUORVIS_TSAN)
  message(FATAL_ERROR "QUORVIS_SANITIZE and QUORVIS_TSAN need trees of their own")
endif()
if(QUORVIS_SANITIZE)
  target_compile_options(quorvis_build_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quorvis_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(QUORVIS_TSAN)
  target_compile_options(quorvis_build_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quorvis_build_flags INTERFACE -fsanitize=thread)
endif()

# The tests that run threads without Qt or GL (flag TSAN of quorvis_add_test), labelled "tsan"; in a
# ThreadSanitizer tree this target builds exactly them.
add_custom_target(quorvis_tsan_tests)

function(_quorvis_top_folder out)
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/.*" "" top "${rel}")
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

# quorvis_add_library(<name> [MODULE] [HEADER_ONLY] SOURCES ... PUBLIC ... PRIVATE ...)
# A shared library (or a module loaded by name) with alias quorvis::<name without prefix>.
function(quorvis_add_library name)
  cmake_parse_arguments(ARG "MODULE;HEADER_ONLY" "OUTPUT_DIR" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  string(REGEX REPLACE "^quorvis_" "" short "${name}")
  if(ARG_HEADER_ONLY)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
  else()
    if(ARG_MODULE)
      add_library(${name} MODULE ${ARG_SOURCES})
    else()
      add_library(${name} SHARED ${ARG_SOURCES})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE quorvis_build_flags ${ARG_PRIVATE})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    if(ARG_OUTPUT_DIR)
      set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIR}")
    endif()
  endif()
  add_library(quorvis::${short} ALIAS ${name})
endfunction()

# quorvis_add_plugin(<name> [LINKABLE] SOURCES ... PUBLIC ... PRIVATE ...): a Qt plug-in in the plug-in
# folder. LINKABLE builds it as a shared library that tests may link as well as load.
function(quorvis_add_plugin name)
  cmake_parse_arguments(ARG "LINKABLE" "" "" ${ARGN})
  if(ARG_LINKABLE)
    quorvis_add_library(${name} OUTPUT_DIR "${QUORVIS_PLUGIN_DIR}" ${ARG_UNPARSED_ARGUMENTS})
  else()
    quorvis_add_library(${name} MODULE OUTPUT_DIR "${QUORVIS_PLUGIN_DIR}" ${ARG_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# Environment every test runs in: sanitizer options, headless sound, the repo and output folders.
set(QUORVIS_TEST_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=0:suppressions=${QUORVIS_SUPPRESSIONS}/asan.supp"
  "LSAN_OPTIONS=suppressions=${QUORVIS_SUPPRESSIONS}/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${QUORVIS_SUPPRESSIONS}/ubsan.supp"
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${QUORVIS_SUPPRESSIONS}/tsan.supp"
  "ALSOFT_DRIVERS=null"
  "QUORVIS_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "QUORVIS_BIN_DIR=${QUORVIS_OUTPUT_DIR}"
)

# Runs a command on an X server of its own.
set(QUORVIS_XVFB_RUNNER "${CMAKE_SOURCE_DIR}/cmake/run-with-xvfb.sh")

# In sanitized trees, the runtime followed by ":", for LD_PRELOAD lists of programs a test starts.
set(QUORVIS_SANITIZER_PRELOAD "")
if(QUORVIS_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(QUORVIS_SANITIZER_PRELOAD "${asan_runtime}:")
endif()

function(_quorvis_test_properties name timeout labels env)
  _quorvis_top_folder(label)
  if(NOT timeout)
    set(timeout 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${label};${labels}"
    TIMEOUT ${timeout}
    ENVIRONMENT "${QUORVIS_TEST_ENV};${env}")
endfunction()

# quorvis_add_test(<name> SOURCES ... LINKS ... [ENV ...] [TIMEOUT s] [NO_GTEST_MAIN] [XVFB] [TSAN])
# A GoogleTest program, run as one CTest test labelled with its top-level folder. XVFB runs it on an X
# server of its own (GUI tests); TSAN adds it to the tests checked for races.
function(quorvis_add_test name)
  if(NOT QUORVIS_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_GTEST_MAIN;XVFB;TSAN" "TIMEOUT" "SOURCES;LINKS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_NO_GTEST_MAIN)
    target_link_libraries(${name} PRIVATE quorvis_build_flags GTest::gtest GTest::gmock ${ARG_LINKS})
  else()
    target_link_libraries(${name} PRIVATE quorvis_build_flags GTest::gtest_main GTest::gmock ${ARG_LINKS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QUORVIS_OUTPUT_DIR}/tests")
  if(ARG_XVFB)
    add_test(NAME ${name} COMMAND "${QUORVIS_XVFB_RUNNER}" $<TARGET_FILE:${name}>
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(ARG_TSAN)
    list(APPEND ARG_LABELS tsan)
    add_dependencies(quorvis_tsan_tests ${name})
  endif()
  _quorvis_test_properties(${name} "${ARG_TIMEOUT}" "${ARG_LABELS}" "${ARG_ENV}")
endfunction()

# quorvis_add_command_test(<name> COMMAND ... [WORKING_DIRECTORY dir] [ENV ...] [TIMEOUT s]
#                          [FAIL_REGULAR_EXPRESSION re] [WILL_FAIL] [XVFB])
# Runs a program of the build (or any command) as a CTest test with the sanitizer environment, labelled
# with its top-level folder. Without XVFB the test sees no X display at all.
function(quorvis_add_command_test name)
  if(NOT QUORVIS_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "WILL_FAIL;XVFB" "TIMEOUT;WORKING_DIRECTORY;FAIL_REGULAR_EXPRESSION"
    "COMMAND;ENV;LABELS" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(ARG_XVFB)
    list(PREPEND ARG_COMMAND "${QUORVIS_XVFB_RUNNER}")
  endif()
  add_test(NAME ${name} COMMAND ${ARG_COMMAND} WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
  _quorvis_test_properties(${name} "${ARG_TIMEOUT}" "${ARG_LABELS}" "${ARG_ENV}")
  if(NOT ARG_XVFB)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  endif()
  if(ARG_FAIL_REGULAR_EXPRESSION)
    set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "${ARG_FAIL_REGULAR_EXPRESSION}")
  endif()
  if(ARG_WILL_FAIL)
    set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE)
  endif()
endfunction()

# quorvis_add_benchmark(<name> SOURCES ... LINKS ...): a Google Benchmark program in bench/.
function(quorvis_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quorvis_build_flags benchmark::benchmark ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QUORVIS_OUTPUT_DIR}/bench")
  set_property(GLOBAL APPEND PROPERTY QUORVIS_BENCHMARKS ${name})
endfunction()
