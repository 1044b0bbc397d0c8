# Builds the Debian package into a scratch directory and checks its relations: the libraries
# computed by dpkg-shlibdeps (Qt among them) next to the fonts named by hand, and Qt's German
# texts recommended. Run with -P; CPACK_CONFIG and WORK_DIR are passed by the test.
file(REMOVE_RECURSE "${WORK_DIR}")
get_filename_component(cmakeDir "${CMAKE_COMMAND}" DIRECTORY)
find_program(CPACK cpack HINTS "${cmakeDir}" REQUIRED)
find_program(DPKG_DEB dpkg-deb REQUIRED)
execute_process(COMMAND ${CPACK} -G DEB --config ${CPACK_CONFIG} -B ${WORK_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages "${WORK_DIR}/*.deb")
list(LENGTH packages count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB made no package:\n${output}")
endif()

execute_process(COMMAND ${DPKG_DEB} --field ${packages} Depends OUTPUT_VARIABLE depends)
execute_process(COMMAND ${DPKG_DEB} --field ${packages} Recommends OUTPUT_VARIABLE recommends)
set(failures)
foreach(package IN ITEMS libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-inter
                         fonts-urw-base35 fonts-liberation2)
  string(REPLACE "+" "\\+" pattern "${package}")
  if(NOT depends MATCHES "(^|, )${pattern}( \\(|,|\n|$)")
    set(failures "${failures}\n  Depends lacks ${package}")
  endif()
endforeach()
if(NOT recommends MATCHES "qt6-translations-l10n")
  set(failures "${failures}\n  Recommends lacks qt6-translations-l10n")
endif()
if(failures)
  message(FATAL_ERROR "Package ${packages}:${failures}\nDepends: ${depends}")
endif()
message(STATUS "Depends: ${depends}")
