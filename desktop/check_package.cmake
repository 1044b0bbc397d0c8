# Builds the Debian package into a scratch directory and checks its relations: the libraries
# computed by dpkg-shlibdeps (Qt among them) next to the fonts named by hand, Qt's German texts
# and Wayland platform recommended; its copyright file in Debian's machine-readable form with
# the licence of LICENSE; and lintian's verdict: no error, no warning. Run with -P;
# CPACK_CONFIG, WORK_DIR, LICENSE_FILE and LINTIAN are passed by the test.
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
foreach(package IN ITEMS qt6-translations-l10n qt6-wayland)
  if(NOT recommends MATCHES "(^|, )${package}(,|\n|$)")
    set(failures "${failures}\n  Recommends lacks ${package}")
  endif()
endforeach()

set(root "${WORK_DIR}/root")
execute_process(COMMAND ${DPKG_DEB} --extract ${packages} ${root})
set(copyright "${root}/usr/share/doc/biorhythmus/copyright")
if(NOT EXISTS "${copyright}")
  set(failures "${failures}\n  no usr/share/doc/biorhythmus/copyright")
else()
  file(READ "${copyright}" copyrightText)
  file(READ "${LICENSE_FILE}" license)
  # The licence's permission paragraphs, as the copyright file indents them.
  string(REGEX REPLACE "^.*\n\nPermission" "Permission" permission "${license}")
  string(REGEX REPLACE "\n\n" "\n .\n" permission "${permission}")
  string(REGEX REPLACE "\n([^ ])" "\n \\1" permission "${permission}")
  string(FIND "${copyrightText}" " ${permission}" found)
  if(NOT copyrightText MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     OR NOT copyrightText MATCHES "\nFiles: \\*\nCopyright: [^\n]+\nLicense: Expat\n"
     OR found EQUAL -1)
    set(failures "${failures}\n  the copyright file does not give LICENSE in Debian's form")
  endif()
endif()

execute_process(COMMAND ${LINTIAN} --no-cfg --fail-on error,warning ${packages}
                RESULT_VARIABLE lintianResult OUTPUT_VARIABLE lintianOutput
                ERROR_VARIABLE lintianErrors)
if(NOT lintianResult EQUAL 0)
  set(failures "${failures}\n  lintian:\n${lintianOutput}${lintianErrors}")
endif()
if(failures)
  message(FATAL_ERROR "Package ${packages}:${failures}\nDepends: ${depends}")
endif()
message(STATUS "Depends: ${depends}")
