# Gives a Windows program its version resource: the name under which the
# system shows it, and the project's version.
function(nicolet_add_version_info target description)
  set(NICOLET_FILE_DESCRIPTION "${description}")
  set(NICOLET_INTERNAL_NAME "${target}")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_info.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_info.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
endfunction()
