# The version is written once, in the newest entry of debian/changelog ("biorhythmus (1.0.0) …"):
# the build and the package check read it from there.
function(bio_changelog_version sourceDir resultVar)
  file(STRINGS "${sourceDir}/debian/changelog" newest LIMIT_COUNT 1)
  if(NOT newest MATCHES "^biorhythmus \\(([0-9]+(\\.[0-9]+)*)\\) ")
    message(FATAL_ERROR "No version in the first line of ${sourceDir}/debian/changelog")
  endif()
  set(${resultVar} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
