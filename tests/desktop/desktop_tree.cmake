# check_desktop_tree(ROOT MANPAGE RESULT_VAR): whether an installed tree under ROOT (the prefix,
# /usr in the package) holds what a desktop needs to find the program: the program, the desktop
# entry and metadata naming each other, every icon at its pixel size, and the manual page MANPAGE
# (relative to ROOT). Appends each shortfall as a line to RESULT_VAR. Reads BINDIR, DATADIR,
# APP_ID, ICON_SIZES, VERSION and RELEASE_DATE from the caller.
function(check_desktop_tree root manPage resultVar)
  set(shortfalls)
  set(desktopEntry ${DATADIR}/applications/${APP_ID}.desktop)
  set(metainfo ${DATADIR}/metainfo/${APP_ID}.metainfo.xml)
  set(icons)
  foreach(size IN LISTS ICON_SIZES)
    list(APPEND icons ${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  endforeach()
  foreach(path IN ITEMS ${BINDIR}/biorhythmus ${desktopEntry} ${metainfo} ${manPage} ${icons})
    if(NOT EXISTS "${root}/${path}")
      string(APPEND shortfalls "\n  missing ${path}")
    endif()
  endforeach()

  foreach(size IN LISTS ICON_SIZES)
    set(icon ${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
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
        string(APPEND shortfalls "\n  ${icon} is ${width}x${height}, not a ${size}x${size} PNG")
      endif()
    endif()
  endforeach()

  if(EXISTS "${root}/${desktopEntry}")
    file(STRINGS "${root}/${desktopEntry}" iconLine REGEX "^Icon=")
    file(STRINGS "${root}/${desktopEntry}" tryExecLine REGEX "^TryExec=")
    if(NOT iconLine STREQUAL "Icon=${APP_ID}")
      string(APPEND shortfalls "\n  desktop entry names icon '${iconLine}', installed is ${APP_ID}")
    endif()
    if(NOT tryExecLine STREQUAL "TryExec=biorhythmus")
      string(APPEND shortfalls "\n  desktop entry starts '${tryExecLine}', not the installed program")
    endif()
  endif()
  if(EXISTS "${root}/${metainfo}")
    file(READ "${root}/${metainfo}" metainfoText)
    string(FIND "${metainfoText}" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
           launchable)
    string(FIND "${metainfoText}" "<release version=\"${VERSION}\" date=\"${RELEASE_DATE}\""
           release)
    if(launchable EQUAL -1)
      string(APPEND shortfalls "\n  metadata does not launch ${APP_ID}.desktop")
    endif()
    if(release EQUAL -1)
      string(APPEND shortfalls "\n  metadata has no release entry for ${VERSION} of ${RELEASE_DATE}")
    endif()
  endif()
  set(${resultVar} "${${resultVar}}${shortfalls}" PARENT_SCOPE)
endfunction()
