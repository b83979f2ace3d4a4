# The page-side API package (js/): TypeScript compiled by the repository's own tsc (installed into
# js/node_modules by ./scripts/setup) into ES modules with declarations under build/js/dist, and
# installed with the development files under share/corvel/js. Optional: without node and
# TypeScript the engine and the product build the same, only without the page API.

set(CORVEL_JS_SOURCE_DIR "${CMAKE_SOURCE_DIR}/js")
set(CORVEL_JS_DIST "${CMAKE_BINARY_DIR}/js/dist")
set(CORVEL_JS_MODULES "")
find_program(CORVEL_NODE node)
set(CORVEL_TSC "${CORVEL_JS_SOURCE_DIR}/node_modules/typescript/bin/tsc")
if(NOT CORVEL_NODE OR NOT EXISTS "${CORVEL_TSC}")
  if(NOT CORVEL_NODE)
    message(STATUS "Page API not built: node is not installed (./scripts/setup installs it and TypeScript)")
  else()
    message(STATUS "Page API not built: TypeScript is not installed in ${CORVEL_JS_SOURCE_DIR}/node_modules "
                   "(./scripts/setup installs it)")
  endif()
  set(CORVEL_JS_API OFF)
  return()
endif()
set(CORVEL_JS_API ON)

# The package's version is the project's.
file(READ "${CORVEL_JS_SOURCE_DIR}/package.json" corvel_js_package)
string(JSON corvel_js_version GET "${corvel_js_package}" version)
if(NOT corvel_js_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "js/package.json has version ${corvel_js_version}, the project ${PROJECT_VERSION}")
endif()

file(GLOB CORVEL_JS_SOURCES CONFIGURE_DEPENDS "${CORVEL_JS_SOURCE_DIR}/src/*.ts")
set(CORVEL_JS_MODULES "")
set(corvel_js_declarations "")
foreach(src ${CORVEL_JS_SOURCES})
  get_filename_component(name "${src}" NAME_WE)
  list(APPEND CORVEL_JS_MODULES "${CORVEL_JS_DIST}/${name}.js")
  list(APPEND corvel_js_declarations "${CORVEL_JS_DIST}/${name}.d.ts")
endforeach()
add_custom_command(
  OUTPUT ${CORVEL_JS_MODULES} ${corvel_js_declarations}
  COMMAND "${CORVEL_NODE}" "${CORVEL_TSC}" -p "${CORVEL_JS_SOURCE_DIR}/tsconfig.json" --outDir "${CORVEL_JS_DIST}"
  DEPENDS ${CORVEL_JS_SOURCES} "${CORVEL_JS_SOURCE_DIR}/tsconfig.json" "${CORVEL_JS_SOURCE_DIR}/package.json"
  COMMENT "Compiling the page-side API with tsc"
  VERBATIM)
add_custom_target(corvel_js ALL DEPENDS ${CORVEL_JS_MODULES})
install(FILES ${CORVEL_JS_MODULES} ${corvel_js_declarations} DESTINATION "${CORVEL_INSTALL_JSDIR}"
        COMPONENT corvel-dev)
