# Installs the build into a scratch DESTDIR, as dh_auto_install does for the package, and checks
# that a desktop finds everything there (desktop_tree.cmake). Run with -P; BUILD_DIR, DESTDIR,
# PREFIX, BINDIR, DATADIR, MANDIR, APP_ID, ICON_SIZES, VERSION and RELEASE_DATE are passed by the
# test.
include(${CMAKE_CURRENT_LIST_DIR}/desktop_tree.cmake)
file(REMOVE_RECURSE "${DESTDIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DESTDIR} ${CMAKE_COMMAND} --install
                        ${BUILD_DIR}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(root "${DESTDIR}${PREFIX}")
set(failures)
check_desktop_tree("${root}" ${MANDIR}/man1/biorhythmus.1 failures)
if(failures)
  message(FATAL_ERROR "Install tree under ${root} is not as a desktop expects it:${failures}")
endif()
message(STATUS "Install tree under ${root} is complete")
