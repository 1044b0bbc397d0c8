# appstream_findings(OUTPUT RESULT_VAR): from appstreamcli's report OUTPUT, the errors and
# warnings that the project cannot accept. One is accepted: appstream 1.0 (Debian 13) warns that
# the metadata names no homepage, and the project has no address it could give. Infos and
# pedantic hints (a tag the release does not know yet) are not findings.
function(appstream_findings output resultVar)
  # Findings read "W: id:line: tag detail".
  string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" findings "${output}")
  set(unexpected)
  foreach(finding IN LISTS findings)
    string(STRIP "${finding}" finding)
    if(NOT finding MATCHES "^W: [^ ]+ url-homepage-missing( .*)?$")
      list(APPEND unexpected "${finding}")
    endif()
  endforeach()
  set(${resultVar} "${unexpected}" PARENT_SCOPE)
endfunction()
