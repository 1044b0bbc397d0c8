# Checks the Debian package that dpkg-buildpackage made, on the release it was built on, with
# the package installed: its tree as a desktop finds it (desktop_tree.cmake) plus what dh adds
# (compressed manual page, copyright, changelog); its relations: for every library the program
# links, the package that ships it on this release, and for every face the program asks for, the
# package its file comes from, next to Qt's German texts and Wayland platform recommended; its
# -dbgsym package holding the program's debug information; the copyright file in Debian's
# machine-readable form with the licence and the copyright holder of LICENSE; the AppStream
# validator's verdict on the installed metadata; and lintian's verdict on the .changes (source
# and binaries, pedantic and informational tags shown): no error, no warning.
# Run with -P; CHANGES (the .changes file), SOURCE_DIR (the unpacked source) and WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/desktop_tree.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/appstream_findings.cmake)
file(REMOVE_RECURSE "${WORK_DIR}")
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(DPKG_QUERY dpkg-query REQUIRED)
find_program(DPKG_ARCHITECTURE dpkg-architecture REQUIRED)
find_program(READELF readelf REQUIRED)
find_program(FC_LIST fc-list REQUIRED)
find_program(LINTIAN lintian REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)

# What the package is to hold, named where the build takes it from.
file(READ "${SOURCE_DIR}/CMakeLists.txt" topLists)
file(READ "${SOURCE_DIR}/desktop/CMakeLists.txt" desktopLists)
include(${SOURCE_DIR}/cmake/BioVersion.cmake)
bio_changelog_release("${SOURCE_DIR}" VERSION RELEASE_DATE)
string(REGEX MATCH "set\\(BIO_APP_ID \"([^\"]+)\"\\)" _ "${topLists}")
set(APP_ID "${CMAKE_MATCH_1}")
string(REGEX MATCH "set\\(BIO_ICON_SIZES ([0-9 ]+)\\)" _ "${desktopLists}")
string(REPLACE " " ";" ICON_SIZES "${CMAKE_MATCH_1}")
if(NOT VERSION OR NOT APP_ID OR NOT ICON_SIZES)
  message(FATAL_ERROR "Version, application id or icon sizes not found in ${SOURCE_DIR}")
endif()
# The faces forms/fonts.cpp asks for.
set(faces "Liberation Sans" "Liberation Serif" "Nimbus Roman")

get_filename_component(changesDir "${CHANGES}" DIRECTORY)
file(STRINGS "${CHANGES}" debLines REGEX "^ [0-9a-f]+ [0-9]+ [^ ]+ [^ ]+ [^ ]+\\.deb$")
set(package)
set(dbgsym)
foreach(line IN LISTS debLines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  if(name MATCHES "^biorhythmus_")
    set(package "${changesDir}/${name}")
  elseif(name MATCHES "^biorhythmus-dbgsym_")
    set(dbgsym "${changesDir}/${name}")
  endif()
endforeach()
if(NOT package OR NOT dbgsym)
  message(FATAL_ERROR "${CHANGES} lists no biorhythmus and biorhythmus-dbgsym packages")
endif()

set(failures)
set(root "${WORK_DIR}/root")
file(MAKE_DIRECTORY "${root}")
execute_process(COMMAND ${DPKG_DEB} --extract ${package} ${root})
set(BINDIR bin)
set(DATADIR share)
check_desktop_tree("${root}/usr" share/man/man1/biorhythmus.1.gz failures)
foreach(path IN ITEMS copyright changelog.gz)
  if(NOT EXISTS "${root}/usr/share/doc/biorhythmus/${path}")
    string(APPEND failures "\n  missing usr/share/doc/biorhythmus/${path}")
  endif()
endforeach()

# Relations, against this system's dpkg database (the package and its Depends are installed).
execute_process(COMMAND ${DPKG_DEB} --field ${package} Depends OUTPUT_VARIABLE depends)
execute_process(COMMAND ${DPKG_DEB} --field ${package} Recommends OUTPUT_VARIABLE recommends)
function(expect_relation relations package field)
  string(REPLACE "+" "\\+" pattern "${package}")
  if(NOT relations MATCHES "(^|, |\\| )${pattern}( \\(|,| \\||\n|$)")
    set(failures "${failures}\n  ${field} lacks ${package}" PARENT_SCOPE)
  endif()
endfunction()
# OwnerOf(PATH RESULT_VAR): the package that installed PATH.
function(owner_of path resultVar)
  execute_process(COMMAND ${DPKG_QUERY} --search "${path}" OUTPUT_VARIABLE owners ERROR_QUIET)
  string(REGEX MATCH "^([a-z0-9.+-]+)[:,]" _ "${owners}")
  set(${resultVar} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${DPKG_ARCHITECTURE} -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${READELF} --dynamic ${root}/usr/bin/biorhythmus OUTPUT_VARIABLE dynamic)
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
if(NOT needed MATCHES "libQt6Widgets\\.so")
  string(APPEND failures "\n  the program names no Qt Widgets library: ${needed}")
endif()
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "^Shared library: \\[(.+)\\]$" "\\1" soname "${entry}")
  owner_of("*/${multiarch}/${soname}" owner)
  if(NOT owner)
    string(APPEND failures "\n  no package on this system ships ${soname}")
  else()
    expect_relation("${depends}" ${owner} Depends)
  endif()
endforeach()
foreach(face IN LISTS faces)
  execute_process(COMMAND ${FC_LIST} "${face}" file OUTPUT_VARIABLE faceFiles)
  string(REGEX MATCH "^[^:\n]+" faceFile "${faceFiles}")
  owner_of("${faceFile}" owner)
  if(NOT owner)
    string(APPEND failures "\n  no installed package brings the face ${face}")
  else()
    expect_relation("${depends}" ${owner} Depends)
  endif()
endforeach()
foreach(package IN ITEMS qt6-translations-l10n qt6-wayland)
  expect_relation("${recommends}" ${package} Recommends)
endforeach()

# The debug information of exactly this program, found by its build ID.
execute_process(COMMAND ${READELF} --notes ${root}/usr/bin/biorhythmus OUTPUT_VARIABLE notes)
string(REGEX MATCH "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)" _ "${notes}")
set(debugFile usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
execute_process(COMMAND ${DPKG_DEB} --contents ${dbgsym} OUTPUT_VARIABLE dbgsymContents)
string(FIND "${dbgsymContents}" "./${debugFile}" found)
if(NOT CMAKE_MATCH_1 OR found EQUAL -1)
  string(APPEND failures "\n  ${dbgsym} lacks ${debugFile}")
endif()

set(copyright "${root}/usr/share/doc/biorhythmus/copyright")
if(EXISTS "${copyright}")
  file(READ "${copyright}" copyrightText)
  file(READ "${SOURCE_DIR}/LICENSE" license)
  # The licence's permission paragraphs, as the copyright file indents them.
  string(REGEX REPLACE "^.*\n\nPermission" "Permission" permission "${license}")
  string(REGEX REPLACE "\n\n" "\n .\n" permission "${permission}")
  string(REGEX REPLACE "\n([^ ])" "\n \\1" permission "${permission}")
  string(FIND "${copyrightText}" " ${permission}" found)
  # The same years and holder as LICENSE's.
  string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]+)\n" _ "${license}")
  set(holder "${CMAKE_MATCH_1}")
  string(FIND "${copyrightText}" "\nFiles: *\nCopyright: ${holder}\nLicense: Expat\n" sameHolder)
  if(NOT copyrightText MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     OR NOT holder OR sameHolder EQUAL -1 OR found EQUAL -1)
    string(APPEND failures
      "\n  the copyright file does not give LICENSE (${holder}) in Debian's form")
  endif()
endif()

# The metadata as installed. lintian's own run of this validator is overridden for the one
# finding the project accepts (debian/biorhythmus.lintian-overrides), so any other fails here.
execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --no-color ${root}
                OUTPUT_VARIABLE treeOutput ERROR_VARIABLE treeOutput)
appstream_findings("${treeOutput}" unexpected)
if(unexpected)
  string(APPEND failures "\n  appstreamcli validate-tree:\n${treeOutput}")
endif()

# A lintian that knows no policy as new as the one the package follows warns of that alone
# (newer-standards-version, on Debian 12 and 13, whose lintian knows the policy of its own
# release): the tag is left out only where lintian's own list of policy releases shows it is so.
file(STRINGS ${SOURCE_DIR}/debian/control standardsVersion REGEX "^Standards-Version:")
string(REGEX REPLACE "^Standards-Version: *" "" standardsVersion "${standardsVersion}")
file(READ /usr/share/lintian/data/debian-policy/releases.json policyReleases)
string(JSON newestPolicy GET "${policyReleases}" releases 0 version)
set(lintianOptions)
if(standardsVersion VERSION_GREATER newestPolicy)
  set(lintianOptions --suppress-tags newer-standards-version)
  message(STATUS "lintian knows policy up to ${newestPolicy}, older than the package's "
                 "${standardsVersion}: its newer-standards-version is left out.")
endif()

# Every other tag is shown; errors and warnings fail.
execute_process(COMMAND ${LINTIAN} --no-cfg --pedantic --display-info --fail-on error,warning
                        ${lintianOptions} ${CHANGES}
                RESULT_VARIABLE lintianResult OUTPUT_VARIABLE lintianOutput
                ERROR_VARIABLE lintianErrors)
message(STATUS "lintian --pedantic --display-info:\n${lintianOutput}${lintianErrors}")
if(NOT lintianResult EQUAL 0)
  string(APPEND failures "\n  lintian found errors or warnings")
endif()

if(failures)
  message(FATAL_ERROR "Package ${package}:${failures}\nDepends: ${depends}")
endif()
message(STATUS "Package ${package} is complete. Depends: ${depends}")
