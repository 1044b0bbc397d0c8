# The Debian package, built from the install rules with `cpack -G DEB` in the build directory.
# Library dependencies are computed by dpkg-shlibdeps from the installed program; only what it
# cannot see is named here: the fonts the layouts are measured for, Qt's German texts and its
# Wayland platform (Debian 12's default desktop runs Wayland; without it Qt falls back to X).
set(CPACK_PACKAGE_NAME "biorhythmus")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "biorhythm calculator with a German user interface")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Biorhythmus counts the days lived from a birth date to a target date and\n"
       "shows the values of the three cycles Körper (23 days), Gefühl (28 days)\n"
       "and Geist (33 days) with a chart of the 28 days around the target date,\n"
       "a month calendar and a short explanation.")
set(CPACK_PACKAGE_CONTACT "Biorhythmus maintainers <biorhythmus@example.org>")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(BIO_FONT_PACKAGES fonts-liberation2 fonts-urw-base35)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${BIO_FONT_PACKAGES}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")

include(CPack)
