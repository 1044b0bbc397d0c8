# Validates the AppStream metadata with the release's appstreamcli and accepts no finding but
# one: appstream 1.0 (Debian 13) warns of a missing homepage, and the project has no address it
# could give. appstream 0.16 (Debian 12) reports nothing. Run with -P; APPSTREAMCLI and METAINFO
# are passed by the test.
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --no-color ${METAINFO}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
# Findings read "E: id:line: tag detail" (error, warning, info, pedantic).
string(REGEX MATCHALL "(^|\n)[EWIP]: [^\n]*" findings "${output}")
set(unexpected)
foreach(finding IN LISTS findings)
  string(STRIP "${finding}" finding)
  if(NOT finding MATCHES "^W: [^ ]+ url-homepage-missing( .*)?$")
    list(APPEND unexpected "${finding}")
  endif()
endforeach()
if(unexpected OR (NOT result EQUAL 0 AND NOT findings))
  message(FATAL_ERROR "appstreamcli validate (exit ${result}):\n${output}")
endif()
message(STATUS "${output}")
