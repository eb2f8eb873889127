# talvo_add_test(NAME SOURCES ... LIBS ... [TIMEOUT s] [CONFIGURATION c]): one GoogleTest
# executable registered with CTest. Tests run with Qt's offscreen platform so that widget tests
# need no display, and include the shared helpers as "support/...". A test with a CONFIGURATION
# runs only when ctest is asked for it (ctest -C c), never in a plain run.
function(talvo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;CONFIGURATION" "SOURCES;LIBS" ${ARGN})
  if(NOT WIN32)
    find_package(GTest REQUIRED)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_CONFIGURATION)
    add_test(NAME ${name} COMMAND ${name} CONFIGURATIONS ${T_CONFIGURATION})
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
