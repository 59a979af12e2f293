# The map of the house keeps up with the tree: every folder under src/ is
# named, as `src/<folder>/`, in the code map of ARCHITECTURE.md. Fails,
# naming each folder the map leaves out.
#
#   cmake -DSOURCE_DIR=... -P ArchitectureMapNamesEveryFolder.cmake

file(READ "${SOURCE_DIR}/ARCHITECTURE.md" map)
string(FIND "${map}" "\n## Code map" begin)
string(FIND "${map}" "\n## Three walks" end)
if(begin EQUAL -1 OR end LESS begin)
  message(FATAL_ERROR "ARCHITECTURE.md has no \"## Code map\" section before \"## Three walks\"")
endif()
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${map}" ${begin} ${length} codeMap)

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*")
set(missing "")
set(count 0)
foreach(entry IN LISTS entries)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${entry}")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  string(FIND "${codeMap}" "`${entry}/`" at)
  if(at EQUAL -1)
    string(APPEND missing "  ${entry}/\n")
  endif()
endforeach()

if(missing)
  message(FATAL_ERROR "The code map of ARCHITECTURE.md does not name these folders:\n${missing}")
endif()
message(STATUS "the code map names all ${count} folders under src/")
