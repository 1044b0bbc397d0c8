# Validates the AppStream metadata with the release's appstreamcli; see appstream_findings.cmake
# for the one finding accepted. Run with -P; APPSTREAMCLI and METAINFO are passed by the test.
include(${CMAKE_CURRENT_LIST_DIR}/appstream_findings.cmake)
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --no-color ${METAINFO}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
appstream_findings("${output}" unexpected)
# A validator that failed without saying why has not validated anything either.
if(unexpected OR (NOT result EQUAL 0 AND NOT output MATCHES "url-homepage-missing"))
  message(FATAL_ERROR "appstreamcli validate (exit ${result}):\n${output}")
endif()
message(STATUS "${output}")
