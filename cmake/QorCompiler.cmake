# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Warnings apply to our own code only (through this interface target), never
# to third-party headers.
add_library(qor_warnings INTERFACE)
target_compile_options(qor_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(QOR_WERROR)
  target_compile_options(qor_warnings INTERFACE -Werror)
endif()

# Exact IEEE arithmetic: fixed-point rounding and the tuning numerics depend on it.
add_compile_options(-fno-fast-math)

if(QOR_SANITIZE)
  if(QOR_SANITIZE STREQUAL "thread")
    set(_qor_san_flags -fsanitize=thread)
  else()
    set(_qor_san_flags -fsanitize=${QOR_SANITIZE} -fno-sanitize-recover=undefined)
    # g++'s "undefined" leaves out a floating-point value converted beyond an integer's range,
    # which clang's checks: both check it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND QOR_SANITIZE MATCHES "undefined")
      list(APPEND _qor_san_flags -fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow)
    endif()
  endif()
  add_compile_options(${_qor_san_flags} -fno-omit-frame-pointer)
  add_link_options(${_qor_san_flags})
endif()

# A fuzz build instruments every library for libFuzzer's coverage feedback; only the fuzz
# targets themselves link the fuzzer's main (tests/fuzz).
# The test build can carry the fuzz targets too (QOR_FUZZ_TARGETS): its libraries then have no
# coverage feedback, which a check on the seeds does not need, and are not compiled a second time.
if(QOR_BUILD_FUZZERS OR QOR_FUZZ_TARGETS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
endif()
if(QOR_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
