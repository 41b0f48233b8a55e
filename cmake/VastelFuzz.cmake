# The fuzz build (-DVASTEL_FUZZ=ON, clang only). Every library, program and test is compiled with the
# address and undefined-behaviour sanitizers and with the fuzzer's coverage instrumentation, so a
# fuzz target sees the code of the libraries it drives, not only its own file; no sanitizer report
# is recovered from. Each target gets a short CTest run (label "fuzz"); scripts/fuzz runs them longer.
if(NOT VASTEL_FUZZ)
  function(vastel_add_fuzz)
  endfunction()
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VASTEL_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
endif()
target_compile_options(vastel_options INTERFACE
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_link_options(vastel_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)

# vastel_add_fuzz(NAME n SOURCES ... [LIBS ...] [SEEDS dir] [RUNS n])
# Builds fuzz_<n> into tests/bin and registers fuzz_<n> with CTest: RUNS inputs (20000 by default)
# from the seeds, new inputs kept in a corpus folder of the build tree.
function(vastel_add_fuzz)
  cmake_parse_arguments(F "" "NAME;SEEDS;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  set(target fuzz_${F_NAME})
  add_executable(${target} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/OpcionesSanitizadores.cpp)
  target_link_libraries(${target} PRIVATE vastel_options ${F_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  # Apart from the corpus of the long runs, so the short run stays short.
  set(corpus ${CMAKE_BINARY_DIR}/fuzz/ctest/${F_NAME})
  file(MAKE_DIRECTORY ${corpus})
  set(folders ${corpus})
  if(F_SEEDS)
    list(APPEND folders ${F_SEEDS})
    # scripts/fuzz finds each target's seeds here.
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${target}.semillas "${F_SEEDS}\n")
  endif()
  add_test(NAME ${target} COMMAND ${target} -runs=${F_RUNS} -max_len=65536 ${folders})
  set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 300 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${VASTEL_TEST_RUN}/xdg/${target};XDG_CONFIG_HOME=${VASTEL_TEST_RUN}/config/${target}")
  file(MAKE_DIRECTORY ${VASTEL_TEST_RUN}/xdg/${target})
  file(CHMOD ${VASTEL_TEST_RUN}/xdg/${target} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
