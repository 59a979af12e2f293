# What ./dev run builds (the brentola_run target) from a fresh build folder:
# the shell and the stand-in service, and no test or benchmark. ninja lists
# every command the target needs, whether it is up to date or not.
execute_process(COMMAND ${NINJA} -C ${BINARY_DIR} -t commands brentola_run
                OUTPUT_VARIABLE commands RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ninja -t commands brentola_run failed (exit status ${status})")
endif()
foreach(wanted "-o brentola " "-o tools/devservice/brentola-devservice " "package/storage/db.sqlite")
  string(FIND "${commands}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "brentola_run does not build '${wanted}'")
  endif()
endforeach()
# Paths in the build and source folders made relative, so that only the
# project's own tests/ and bench/ folders match.
string(REPLACE "${BINARY_DIR}/" " " relative "${commands}")
string(REPLACE "${SOURCE_DIR}/" " " relative "${relative}")
string(REPLACE ";" " " relative "${relative}")
string(REGEX MATCHALL "[^\n]* (tests|bench)/[^\n]*" extra "${relative}")
if(extra)
  list(GET extra 0 first)
  list(LENGTH extra count)
  message(FATAL_ERROR "brentola_run runs ${count} commands of the tests or benchmarks, e.g.: ${first}")
endif()
