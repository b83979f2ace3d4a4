# The API reference: Doxygen (Debian's doxygen) over the public headers as the engine package
# installs them (under corvel/, their includes rewritten), so each page shows the include an
# application writes (`#include <corvel/engine/app.h>`). Built by
# `cmake --build build --target corvel_docs` into build/docs/api/html, never by the default build
# or the tests. The headers' `///` comments are the descriptions.
find_package(Doxygen)
if(NOT DOXYGEN_FOUND)
  message(STATUS "API reference not available: doxygen is not installed (./scripts/setup installs it)")
  return()
endif()
set(DOXYGEN_PROJECT_NAME "Corvel")
set(DOXYGEN_PROJECT_NUMBER "${PROJECT_VERSION}")
set(DOXYGEN_PROJECT_BRIEF "Desktop engine hosting web pages in native GTK windows (MIT licence)")
set(DOXYGEN_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/docs/api")
set(DOXYGEN_EXTRACT_ALL YES)
set(DOXYGEN_EXTRACT_STATIC YES)
set(DOXYGEN_VERBATIM_HEADERS YES)
set(DOXYGEN_FULL_PATH_NAMES YES)
set(_corvel_doc_root "${CMAKE_BINARY_DIR}/docs/include")
set(DOXYGEN_STRIP_FROM_PATH "${_corvel_doc_root}")
set(DOXYGEN_STRIP_FROM_INC_PATH "${_corvel_doc_root}")
set(DOXYGEN_INCLUDE_PATH "${_corvel_doc_root}")
set(DOXYGEN_FILE_PATTERNS "*.h")
set(DOXYGEN_RECURSIVE YES)
set(DOXYGEN_GENERATE_LATEX NO)
set(DOXYGEN_WARN_IF_UNDOCUMENTED NO)
set(DOXYGEN_QUIET YES)
# A `///` comment's first sentence is the member's brief description in the lists.
set(DOXYGEN_JAVADOC_AUTOBRIEF YES)
set(DOXYGEN_USE_MDFILE_AS_MAINPAGE "${CMAKE_SOURCE_DIR}/docs/api-reference.md")
# The headers staged as `cmake --install` writes them.
set(_corvel_stage "${CMAKE_BINARY_DIR}/docs/stage_headers.cmake")
file(WRITE "${_corvel_stage}" "set(CORVEL_HEADERS_SOURCE \"${CMAKE_SOURCE_DIR}\")
set(CORVEL_HEADERS \"${CORVEL_PUBLIC_HEADERS}\")
set(CMAKE_INSTALL_PREFIX \"${_corvel_doc_root}\")
set(CORVEL_HEADERS_DESTINATION corvel)
include(\"${CMAKE_CURRENT_LIST_DIR}/install_headers.cmake\")
")
list(TRANSFORM CORVEL_PUBLIC_HEADERS PREPEND "${CMAKE_SOURCE_DIR}/" OUTPUT_VARIABLE _corvel_doc_sources)
add_custom_target(corvel_docs_headers
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${_corvel_doc_root}"
  COMMAND ${CMAKE_COMMAND} -P "${_corvel_stage}"
  DEPENDS ${_corvel_doc_sources}
  COMMENT "Staging the public headers for the API reference" VERBATIM)
doxygen_add_docs(corvel_docs "${CMAKE_SOURCE_DIR}/docs/api-reference.md" "${_corvel_doc_root}/corvel"
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  COMMENT "Writing the API reference into ${DOXYGEN_OUTPUT_DIRECTORY}/html")
add_dependencies(corvel_docs corvel_docs_headers)
