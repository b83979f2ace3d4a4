# The API reference: Doxygen (Debian's doxygen) over the installed public headers, built by
# `cmake --build build --target corvel_docs` into build/docs/api/html, never by the default build
# or the tests. The headers' own comments are plain `//` ones, so every declaration is listed and
# each header's text is shown beside it.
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
set(DOXYGEN_STRIP_FROM_PATH "${CMAKE_SOURCE_DIR}")
set(DOXYGEN_STRIP_FROM_INC_PATH "${CMAKE_SOURCE_DIR}")
set(DOXYGEN_INCLUDE_PATH "${CMAKE_SOURCE_DIR}")
set(DOXYGEN_GENERATE_LATEX NO)
set(DOXYGEN_WARN_IF_UNDOCUMENTED NO)
set(DOXYGEN_QUIET YES)
set(DOXYGEN_USE_MDFILE_AS_MAINPAGE "${CMAKE_SOURCE_DIR}/docs/api-reference.md")
list(TRANSFORM CORVEL_PUBLIC_HEADERS PREPEND "${CMAKE_SOURCE_DIR}/" OUTPUT_VARIABLE _corvel_doc_headers)
doxygen_add_docs(corvel_docs "${CMAKE_SOURCE_DIR}/docs/api-reference.md" ${_corvel_doc_headers}
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  COMMENT "Writing the API reference into ${DOXYGEN_OUTPUT_DIRECTORY}/html")
