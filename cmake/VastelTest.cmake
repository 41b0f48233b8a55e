# Registration of the QtTest executables with CTest, and the service fixtures they may need.

string(MD5 _vastel_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_vastel_build_hash}" 0 10 _vastel_build_hash)
# Unix socket paths are limited to about 107 bytes: keep the run folder short.
set(VASTEL_TEST_RUN "/tmp/vt-${_vastel_build_hash}" CACHE INTERNAL "")
set(_vastel_services ${CMAKE_SOURCE_DIR}/tests/fixtures/services.sh)

foreach(service db pulse)
  add_test(NAME fixture_${service}_start COMMAND bash ${_vastel_services} start ${service} ${VASTEL_TEST_RUN})
  add_test(NAME fixture_${service}_stop COMMAND bash ${_vastel_services} stop ${service} ${VASTEL_TEST_RUN})
  set_tests_properties(fixture_${service}_start PROPERTIES FIXTURES_SETUP ${service} TIMEOUT 60
    ENVIRONMENT "VASTEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set_tests_properties(fixture_${service}_stop PROPERTIES FIXTURES_CLEANUP ${service} TIMEOUT 60)
endforeach()

# vastel_add_test(NAME n SOURCES ... [LIBS ...] [NEEDS db pulse] [TIMEOUT s] [LABELS ...]
#                 [WRAPPER cmd args...] [ENVIRONMENT K=V ...])
function(vastel_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;NEEDS;LABELS;WRAPPER;ENVIRONMENT" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE vastel_options vastel_testsupport Qt6::Test ${T_LIBS})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  add_test(NAME ${T_NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${T_NAME}>)
  set(env
    QT_QPA_PLATFORM=offscreen
    XDG_RUNTIME_DIR=${VASTEL_TEST_RUN}/xdg/${T_NAME}
    XDG_CACHE_HOME=${VASTEL_TEST_RUN}/cache/${T_NAME}
    XDG_CONFIG_HOME=${VASTEL_TEST_RUN}/config/${T_NAME}
    XDG_DATA_HOME=${VASTEL_TEST_RUN}/data/${T_NAME}
    VASTEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    VASTEL_BINARY_DIR=${CMAKE_BINARY_DIR}
    VASTEL_TEST_RUN=${VASTEL_TEST_RUN}
    ${T_ENVIRONMENT})
  set(fixtures)
  foreach(n IN LISTS T_NEEDS)
    list(APPEND fixtures ${n})
    if(n STREQUAL "pulse")
      list(APPEND env PULSE_SERVER=unix:${VASTEL_TEST_RUN}/pulse/native
                      PULSE_COOKIE=${VASTEL_TEST_RUN}/pulse/cookie)
    endif()
  endforeach()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(fixtures)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endif()
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # The XDG folders must exist with mode 0700 before the test starts.
  file(MAKE_DIRECTORY ${VASTEL_TEST_RUN}/xdg/${T_NAME})
  file(CHMOD ${VASTEL_TEST_RUN}/xdg/${T_NAME} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
