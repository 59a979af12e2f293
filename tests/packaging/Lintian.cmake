# lintian over every Debian package in the build folder (./dev package makes
# them): any error or warning fails. Skipped when there is no package or no
# lintian.
file(GLOB packages ${BINARY_DIR}/*.deb ${BINARY_DIR}/*.ddeb)
find_program(LINTIAN lintian)
if(NOT packages)
  message("skipped: no package in ${BINARY_DIR}; run ./dev package")
  return()
endif()
if(NOT LINTIAN)
  message("skipped: lintian is not installed; ./dev deps installs it")
  return()
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --tag-display-limit 0 ${packages}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian found errors or warnings (exit status ${status})")
endif()
