# Run by cpack after the packages are made: completes each -dbgsym package
# as Debian's own are. CPack writes their md5sums with the paths of its
# staging folder; the sums are written again from the package's files, and
# the documentation folder becomes a link to that of the package whose
# symbols it holds (the copyright and changelog are the same).
find_program(DPKG_DEB dpkg-deb REQUIRED)

foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT ddeb MATCHES "/([^/_]+)-dbgsym_[^/]*\\.ddeb$")
    continue()
  endif()
  set(package ${CMAKE_MATCH_1})
  set(root ${CPACK_TEMPORARY_DIRECTORY}/redo-${package}-dbgsym)
  file(REMOVE_RECURSE ${root})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${ddeb} ${root} COMMAND_ERROR_IS_FATAL ANY)

  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/usr/*)
  list(SORT files)
  set(sums "")
  foreach(f IN LISTS files)
    file(MD5 ${root}/${f} sum)
    string(APPEND sums "${sum}  ${f}\n")
  endforeach()
  file(WRITE ${root}/DEBIAN/md5sums "${sums}")

  file(MAKE_DIRECTORY ${root}/usr/share/doc)
  file(CREATE_LINK ${package} ${root}/usr/share/doc/${package}-dbgsym SYMBOLIC)

  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip --build ${root} ${ddeb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${root})
endforeach()
