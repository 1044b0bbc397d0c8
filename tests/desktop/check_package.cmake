# Builds the Debian package into a scratch directory and checks its relations: for every library
# the program links, the package that ships it on this release (as dpkg-shlibdeps computes them,
# whatever a release calls them), next to the fonts named by hand, Qt's German texts and Wayland
# platform recommended; its copyright file in Debian's machine-readable form with the licence of
# LICENSE; and lintian's verdict: no error, no warning. Run with -P; CPACK_CONFIG, WORK_DIR,
# LICENSE_FILE, LINTIAN and FONT_PACKAGES are passed by the test.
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

set(failures)
execute_process(COMMAND ${DPKG_DEB} --field ${packages} Depends OUTPUT_VARIABLE depends)
execute_process(COMMAND ${DPKG_DEB} --field ${packages} Recommends OUTPUT_VARIABLE recommends)
set(root "${WORK_DIR}/root")
execute_process(COMMAND ${DPKG_DEB} --extract ${packages} ${root})

# The packages of the libraries the program names, looked up in this system's dpkg database.
find_program(READELF readelf REQUIRED)
find_program(DPKG_QUERY dpkg-query REQUIRED)
find_program(DPKG_ARCHITECTURE dpkg-architecture REQUIRED)
execute_process(COMMAND ${DPKG_ARCHITECTURE} -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${READELF} --dynamic ${root}/usr/bin/biorhythmus OUTPUT_VARIABLE dynamic)
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
set(libraryPackages)
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "^Shared library: \\[(.+)\\]$" "\\1" soname "${entry}")
  execute_process(COMMAND ${DPKG_QUERY} --search "*/${multiarch}/${soname}"
                  OUTPUT_VARIABLE owners ERROR_QUIET)
  string(REGEX MATCH "(^|\n)([a-z0-9.+-]+)[:,]" owner "${owners}")
  if(NOT owner)
    set(failures "${failures}\n  no package on this system ships ${soname}")
  else()
    list(APPEND libraryPackages "${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT needed MATCHES "libQt6Widgets\\.so")
  set(failures "${failures}\n  the program names no Qt Widgets library: ${needed}")
endif()
foreach(package IN LISTS libraryPackages FONT_PACKAGES)
  string(REPLACE "+" "\\+" pattern "${package}")
  if(NOT depends MATCHES "(^|, |\\| )${pattern}( \\(|,| \\||\n|$)")
    set(failures "${failures}\n  Depends lacks ${package}")
  endif()
endforeach()
foreach(package IN ITEMS qt6-translations-l10n qt6-wayland)
  if(NOT recommends MATCHES "(^|, )${package}(,|\n|$)")
    set(failures "${failures}\n  Recommends lacks ${package}")
  endif()
endforeach()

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
  # Debian 13's lintian runs "appstreamcli validate-tree", which fails on the one warning
  # appstream_findings.cmake accepts, and says only that it failed. So that finding is accepted
  # exactly when the same validator, run here on the package's tree, reports nothing else.
  string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" lintianFindings "${lintianOutput}")
  list(FILTER lintianFindings EXCLUDE REGEX "^\n?W: biorhythmus: appstream-metadata-validation-failed ")
  set(appstreamAccepted FALSE)
  find_program(APPSTREAMCLI appstreamcli)
  if(NOT lintianFindings AND APPSTREAMCLI)
    include(${CMAKE_CURRENT_LIST_DIR}/appstream_findings.cmake)
    execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --no-color ${root}
                    OUTPUT_VARIABLE treeOutput ERROR_VARIABLE treeOutput)
    appstream_findings("${treeOutput}" unexpected)
    if(NOT unexpected AND treeOutput MATCHES "url-homepage-missing")
      set(appstreamAccepted TRUE)
    endif()
  endif()
  if(NOT appstreamAccepted)
    set(failures "${failures}\n  lintian:\n${lintianOutput}${lintianErrors}")
  endif()
endif()
if(failures)
  message(FATAL_ERROR "Package ${packages}:${failures}\nDepends: ${depends}")
endif()
message(STATUS "Depends: ${depends}")
