# Install-time step (included by `cmake --install`): copies the public headers from
# CORVEL_HEADERS_SOURCE (paths in CORVEL_HEADERS, relative to it) under <prefix>/CORVEL_HEADERS_DESTINATION,
# their includes of each other rewritten from "engine/..." and "runtime/..." to <corvel/...>, so
# an application's own engine/ or runtime/ folder cannot stand in for them.
foreach(header ${CORVEL_HEADERS})
  file(READ "${CORVEL_HEADERS_SOURCE}/${header}" text)
  string(REGEX REPLACE "#include \"((engine|runtime)/[^\"]+)\"" "#include <corvel/\\1>" text "${text}")
  set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${CORVEL_HEADERS_DESTINATION}/${header}")
  set(current "")
  if(EXISTS "${target}")
    file(READ "${target}" current)
  endif()
  if(current STREQUAL text)
    message(STATUS "Up-to-date: ${target}")
  else()
    message(STATUS "Installing: ${target}")
    file(WRITE "${target}" "${text}")
  endif()
endforeach()
