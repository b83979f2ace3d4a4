# Install-time step (included by `cmake --install`): strips the installed binaries named in
# CORVEL_STRIPPED (relative to the prefix) and keeps their debug information under
# <prefix>/lib/debug/.build-id/, where gdb finds it by the binary's build ID: Debian's place when
# the prefix is /usr, elsewhere after `set debug-file-directory <prefix>/lib/debug`.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(binary ${CORVEL_STRIPPED})
  set(file "${prefix}/${binary}")
  execute_process(COMMAND "${CORVEL_READELF}" -n "${file}" OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
  if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${file} has no build ID, so its debug information could not be found by it")
  endif()
  set(debug "${prefix}/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
  get_filename_component(debug_dir "${debug}" DIRECTORY)
  file(MAKE_DIRECTORY "${debug_dir}")
  message(STATUS "Splitting debug information: ${debug}")
  execute_process(COMMAND "${CORVEL_OBJCOPY}" --only-keep-debug --compress-debug-sections "${file}" "${debug}"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CORVEL_STRIP}" --strip-unneeded --remove-section=.comment "${file}"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CORVEL_OBJCOPY}" "--add-gnu-debuglink=${debug}" "${file}" COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${debug}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
