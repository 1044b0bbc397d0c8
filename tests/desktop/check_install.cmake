# Installs the build into a scratch DESTDIR and checks that a desktop finds everything: the
# program, the desktop entry and metadata naming each other, and every icon at its pixel size.
# Run with -P; BUILD_DIR, DESTDIR, PREFIX, BINDIR, DATADIR, APP_ID, ICON_SIZES and VERSION are
# passed by the test.
file(REMOVE_RECURSE "${DESTDIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DESTDIR} ${CMAKE_COMMAND} --install
                        ${BUILD_DIR}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(root "${DESTDIR}${PREFIX}")
set(failures)
function(expect_file path)
  if(NOT EXISTS "${root}/${path}")
    set(failures "${failures}\n  missing ${path}" PARENT_SCOPE)
  endif()
endfunction()

expect_file(${BINDIR}/biorhythmus)
set(desktopEntry ${DATADIR}/applications/${APP_ID}.desktop)
set(metainfo ${DATADIR}/metainfo/${APP_ID}.metainfo.xml)
expect_file(${desktopEntry})
expect_file(${metainfo})

foreach(size IN LISTS ICON_SIZES)
  set(icon ${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  expect_file(${icon})
  if(EXISTS "${root}/${icon}")
    # A PNG starts with its 8-byte signature and the IHDR chunk; width and height are the
    # big-endian 32-bit numbers at offsets 16 and 20.
    file(READ "${root}/${icon}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 widthHex)
    string(SUBSTRING "${header}" 40 8 heightHex)
    math(EXPR width "0x${widthHex}")
    math(EXPR height "0x${heightHex}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size
       OR NOT height EQUAL size)
      set(failures "${failures}\n  ${icon} is ${width}x${height}, not a ${size}x${size} PNG")
    endif()
  endif()
endforeach()

if(EXISTS "${root}/${desktopEntry}")
  file(STRINGS "${root}/${desktopEntry}" iconLine REGEX "^Icon=")
  file(STRINGS "${root}/${desktopEntry}" tryExecLine REGEX "^TryExec=")
  if(NOT iconLine STREQUAL "Icon=${APP_ID}")
    set(failures "${failures}\n  desktop entry names icon '${iconLine}', installed is ${APP_ID}")
  endif()
  if(NOT tryExecLine STREQUAL "TryExec=biorhythmus")
    set(failures "${failures}\n  desktop entry starts '${tryExecLine}', not the installed program")
  endif()
endif()
if(EXISTS "${root}/${metainfo}")
  file(READ "${root}/${metainfo}" metainfoText)
  string(FIND "${metainfoText}" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
         launchable)
  string(FIND "${metainfoText}" "<release version=\"${VERSION}\"" release)
  if(launchable EQUAL -1)
    set(failures "${failures}\n  metadata does not launch ${APP_ID}.desktop")
  endif()
  if(release EQUAL -1)
    set(failures "${failures}\n  metadata has no release entry for version ${VERSION}")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "Install tree under ${root} is not as a desktop expects it:${failures}")
endif()
message(STATUS "Install tree under ${root} is complete")
