# bio_add_test(NAME SOURCES... LIBS...) builds one test program and registers it with CTest.
# Widget tests run on Qt's offscreen platform with a pinned German locale, so they are headless
# and independent of the machine they run on.
find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Test Gui)

set(BIO_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;LANG=de_DE.UTF-8;LC_ALL=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false")
if(BIO_SANITIZE)
  # Stop at the first report of either sanitizer; a leak fails the test at exit. Qt on the
  # offscreen platform leaks nothing the tests reach, so no leak is suppressed.
  list(APPEND BIO_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endif()

function(bio_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${BIO_TEST_ENVIRONMENT}" TIMEOUT 300)
endfunction()
