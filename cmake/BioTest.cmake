# bio_add_test(NAME SOURCES... LIBS...) builds one test program and registers it with CTest; one
# that links bio_test_support (the windows' tests) shares the precompiled Qt headers. (QTest
# itself cannot be among them: Qt defines a macro it reads differently in every test folder.)
# Widget tests run on Qt's offscreen platform with a pinned German locale, so they are headless
# and independent of the machine they run on.
find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Test Gui)
# The test support's switch for Qt's accessibility reads Qt's private GUI headers
# (tests/support/text_events.cpp). From Qt 6.9 on, their target is a package of its own, which
# Qt 6.10 and later find only when asked by name; before, it comes with Qt6Gui. The tests are
# built with the Qt they run on and nothing installed uses them, so Qt's warning that the project
# is tied to this build of Qt says nothing of the program.
if(Qt6_VERSION VERSION_GREATER_EQUAL 6.9)
  set(QT_NO_PRIVATE_MODULE_WARNING ON)
  find_package(Qt6 REQUIRED COMPONENTS GuiPrivate)
endif()

# Tests of the real program on a real display (X server, Wayland compositor) choose the platform
# themselves; all others run offscreen.
set(commonEnvironment "LANG=de_DE.UTF-8;LC_ALL=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false")
set(BIO_TEST_ENVIRONMENT ${commonEnvironment} "QT_QPA_PLATFORM=offscreen")
set(BIO_DISPLAY_TEST_ENVIRONMENT ${commonEnvironment})
# An offscreen test in which a system library's leak is known only by a frame deep inside it.
set(BIO_WHOLE_STACKS_TEST_ENVIRONMENT ${BIO_TEST_ENVIRONMENT})
if(BIO_SANITIZE)
  # Stop at the first report of either sanitizer; a leak fails the test at exit, except the few
  # that lie wholly in a system library, each named in lsan_suppressions.txt.
  set(sanitizers
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan_suppressions.txt:print_suppressions=0")
  set(asan "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1")
  list(APPEND BIO_TEST_ENVIRONMENT ${sanitizers} "${asan}")
  # On a real display they record whole stacks of every allocation: Qt's libraries keep no frame
  # pointers, and a leak of Qt's own is known by a frame deep inside it.
  set(wholeStacks "${asan}:fast_unwind_on_malloc=0")
  list(APPEND BIO_DISPLAY_TEST_ENVIRONMENT ${sanitizers} "${wholeStacks}")
  list(APPEND BIO_WHOLE_STACKS_TEST_ENVIRONMENT ${sanitizers} "${wholeStacks}")
endif()

# bio_own_runtime_folders(): every test of the calling folder gets a runtime folder of its own in
# the build tree (XDG_RUNTIME_DIR), with the owner-only access Qt asks of it; where none is set,
# Qt makes /tmp/runtime-$USER and leaves it there. A folder with a bio_add_test has it called at
# its end; another one calls it last itself.
function(bio_own_runtime_folders)
  get_directory_property(tests TESTS)
  foreach(test IN LISTS tests)
    set(runtime ${CMAKE_CURRENT_BINARY_DIR}/${test}.runtime)
    file(MAKE_DIRECTORY ${runtime})
    file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION "XDG_RUNTIME_DIR=set:${runtime}")
  endforeach()
endfunction()

function(bio_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(bio_test_support IN_LIST ARG_LIBS)
    bio_use_qt_pch(${name})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${BIO_TEST_ENVIRONMENT}" TIMEOUT 300)
  get_directory_property(runtimeFolders BIO_RUNTIME_FOLDERS)
  if(NOT runtimeFolders)
    set_directory_properties(PROPERTIES BIO_RUNTIME_FOLDERS ON)
    cmake_language(DEFER CALL bio_own_runtime_folders)
  endif()
endfunction()
