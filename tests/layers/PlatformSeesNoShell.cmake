# The layer rule: the platform never includes the shell. Fails, naming the
# offender, when an include root of the platform library can see the shell's
# sources or when a platform file includes a file of the shell by any path.
#
#   cmake -DPLATFORM_DIR=... -DSHELL_DIR=... -DPLATFORM_INCLUDES=a|b|c -P PlatformSeesNoShell.cmake

get_filename_component(shell "${SHELL_DIR}" REALPATH)
string(REPLACE "|" ";" roots "${PLATFORM_INCLUDES}")
set(failures "")

foreach(root IN LISTS roots)
  get_filename_component(real "${root}" REALPATH)
  string(FIND "${shell}/" "${real}/" at)
  if(at EQUAL 0)
    string(APPEND failures "the platform library's include root ${root} can see the shell (${SHELL_DIR})\n")
  endif()
endforeach()

file(GLOB_RECURSE sources "${PLATFORM_DIR}/*.h" "${PLATFORM_DIR}/*.cpp")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(here "${source}" DIRECTORY)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    foreach(base IN LISTS here roots)
      get_filename_component(candidate "${included}" REALPATH BASE_DIR "${base}")
      string(FIND "${candidate}" "${shell}/" at)
      if(EXISTS "${candidate}" AND at EQUAL 0)
        string(APPEND failures "${source} includes the shell header \"${included}\"\n")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "The platform must not include the shell:\n${failures}")
endif()
list(LENGTH sources count)
message(STATUS "${count} platform files include nothing of the shell")
