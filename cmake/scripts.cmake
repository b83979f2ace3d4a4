# Page scripts: every engine/scripts/*.js becomes a string constant in a generated source of
# the engine, declared in the generated header "engine/scripts/script_sources.h" as
# corvel::scripts::source::<file name>.
#
# Included by the top-level project after the engine's targets exist; also run in script mode
# (cmake -P) at build time to do the generation, so editing a .js file regenerates the source.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: CORVEL_SCRIPTS_DIR (input) and CORVEL_SCRIPTS_OUT (output directory).
  file(GLOB scripts "${CORVEL_SCRIPTS_DIR}/*.js")
  set(header "#pragma once\n// Generated from engine/scripts/*.js; do not edit.\n#include <string_view>\n\nnamespace corvel::scripts::source {\n")
  set(source "// Generated from engine/scripts/*.js; do not edit.\n#include \"engine/scripts/script_sources.h\"\n\nnamespace corvel::scripts::source {\n")
  foreach(script ${scripts})
    get_filename_component(name "${script}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${name}" name)
    file(READ "${script}" text)
    # The final line break is not part of the script.
    string(REGEX REPLACE "\r?\n$" "" text "${text}")
    # A raw-string delimiter the text does not contain.
    set(delimiter "js")
    set(counter 0)
    string(FIND "${text}" ")${delimiter}\"" found)
    while(NOT found EQUAL -1)
      math(EXPR counter "${counter} + 1")
      set(delimiter "js${counter}")
      string(FIND "${text}" ")${delimiter}\"" found)
    endwhile()
    string(APPEND header "extern const std::string_view ${name};\n")
    string(APPEND source "extern const std::string_view ${name} = R\"${delimiter}(${text})${delimiter}\";\n")
  endforeach()
  string(APPEND header "}  // namespace corvel::scripts::source\n")
  string(APPEND source "}  // namespace corvel::scripts::source\n")
  file(WRITE "${CORVEL_SCRIPTS_OUT}/script_sources.h" "${header}")
  file(WRITE "${CORVEL_SCRIPTS_OUT}/script_sources.cpp" "${source}")
  return()
endif()

set(CORVEL_SCRIPTS_DIR "${CMAKE_CURRENT_LIST_DIR}/../engine/scripts")
get_filename_component(CORVEL_SCRIPTS_DIR "${CORVEL_SCRIPTS_DIR}" ABSOLUTE)
set(CORVEL_SCRIPTS_OUT "${CMAKE_BINARY_DIR}/generated/engine/scripts")
file(GLOB CORVEL_SCRIPT_FILES CONFIGURE_DEPENDS "${CORVEL_SCRIPTS_DIR}/*.js")
file(MAKE_DIRECTORY "${CORVEL_SCRIPTS_OUT}")

add_custom_command(
  OUTPUT "${CORVEL_SCRIPTS_OUT}/script_sources.cpp" "${CORVEL_SCRIPTS_OUT}/script_sources.h"
  COMMAND "${CMAKE_COMMAND}" "-DCORVEL_SCRIPTS_DIR=${CORVEL_SCRIPTS_DIR}" "-DCORVEL_SCRIPTS_OUT=${CORVEL_SCRIPTS_OUT}"
          -P "${CMAKE_CURRENT_LIST_FILE}"
  DEPENDS ${CORVEL_SCRIPT_FILES} "${CMAKE_CURRENT_LIST_FILE}"
  COMMENT "Embedding page scripts"
  VERBATIM)
target_sources(corvel_engine_objects PRIVATE "${CORVEL_SCRIPTS_OUT}/script_sources.cpp" "${CORVEL_SCRIPTS_OUT}/script_sources.h")
