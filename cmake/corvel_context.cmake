# corvel_context(TARGET <target> CONFIG <file> ASSETS <dir> NAMESPACE <ns>
#                [CAPABILITIES <file or glob>...] [PLUGIN_PERMISSIONS <file>...] [ICON <function>]
#                [PACKAGE_NAME <text>] [VERSION <text>] [AUTHORS <text>] [DESCRIPTION <text>]
#                [PACKAGE <text>] [EMBED_JS_API] [MOUNT <prefix> <dir> <files>...]
#                [ENGINE_PLUGINS <dialog|clipboard|opener>...])
#
# ENGINE_PLUGINS adds the permission catalogues of the engine's opt-in plugins the application
# registers (Builder::plugin(corvel::dialog_plugin()) and so on), so capabilities can name them.
#
# Adds to <target> a generated source defining, in namespace <ns>: `corvel::Context make_context()`,
# and its parts `config()`, `package_info()`, `manifests()` and `access_tables()`. The assets of
# <dir> become `<ns>::embedded_assets()`; ICON names a function returning the default window icon.
# EMBED_JS_API adds the built page-side API modules under "/corvel/" (corvel://localhost/corvel/index.js).
# MOUNT adds the files of a directory the build makes (outputs of other build steps) under
# "/<prefix>/"; it cannot go with EMBED_JS_API.
#
# Inside the engine's own tree the compiler and the page API are built there; an installed engine
# brings them as Corvel::context and <prefix>/share/corvel/js.
#
# The configuration file is read through configure_file(@ONLY), so "@NAME@" takes the value of
# the CMake variable NAME (e.g. a cache setting of the product), escaped for a JSON string. Capability globs may match no
# file (an empty access list). The package information takes the configuration's product name
# and version, else PACKAGE_NAME and VERSION (default: the CMake project's name and version).
# The default menu's About dialog shows DESCRIPTION and AUTHORS (names separated by commas).
#
# Generated next to the source, in <target>_context/schemas/: the JSON Schemas of the
# configuration, capability and plugin permission files, with this target's permissions.
# Every "@NAME@" of the configuration file must name a set CMake variable; its value is escaped
# for a JSON string (in this function's scope only), so any text stays valid JSON.
# Inside the engine's tree the opt-in plugins' catalogues are found beside this file's folder.
set(_corvel_context_dir "${CMAKE_CURRENT_LIST_DIR}")

macro(corvel_context_settings config)
  file(READ "${config}" _corvel_config_text)
  string(REGEX MATCHALL "@[A-Za-z_][A-Za-z0-9_]*@" _corvel_settings "${_corvel_config_text}")
  list(REMOVE_DUPLICATES _corvel_settings)
  foreach(_corvel_setting ${_corvel_settings})
    string(REGEX REPLACE "^@(.*)@$" "\\1" _corvel_name "${_corvel_setting}")
    if(NOT DEFINED ${_corvel_name})
      message(FATAL_ERROR "${config} names ${_corvel_setting}, but no CMake variable ${_corvel_name} is set")
    endif()
    string(REPLACE "\\" "\\\\" ${_corvel_name} "${${_corvel_name}}")
    string(REPLACE "\"" "\\\"" ${_corvel_name} "${${_corvel_name}}")
  endforeach()
endmacro()

function(corvel_context)
  cmake_parse_arguments(PARSE_ARGV 0 arg "EMBED_JS_API"
    "TARGET;CONFIG;ASSETS;NAMESPACE;ICON;PACKAGE_NAME;VERSION;AUTHORS;DESCRIPTION;PACKAGE"
    "CAPABILITIES;PLUGIN_PERMISSIONS;MOUNT;ENGINE_PLUGINS")
  if(arg_EMBED_JS_API AND arg_MOUNT)
    message(FATAL_ERROR "corvel_context: MOUNT cannot go with EMBED_JS_API")
  endif()
  foreach(required TARGET CONFIG ASSETS NAMESPACE)
    if(NOT arg_${required})
      message(FATAL_ERROR "corvel_context: ${required} is required")
    endif()
  endforeach()
  if(NOT DEFINED arg_PACKAGE_NAME)
    set(arg_PACKAGE_NAME "${PROJECT_NAME}")
  endif()
  if(NOT DEFINED arg_VERSION)
    set(arg_VERSION "${PROJECT_VERSION}")
  endif()
  if(NOT DEFINED arg_DESCRIPTION)
    set(arg_DESCRIPTION "${PROJECT_DESCRIPTION}")
  endif()
  if(NOT DEFINED arg_PACKAGE)
    set(arg_PACKAGE "${arg_TARGET}")
  endif()

  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}_context")
  get_filename_component(config "${arg_CONFIG}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  corvel_context_settings("${config}")
  configure_file("${config}" "${dir}/config.json" @ONLY)

  set(inputs "")
  set(options "")
  foreach(pattern ${arg_CAPABILITIES})
    get_filename_component(pattern "${pattern}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(GLOB matched CONFIGURE_DEPENDS "${pattern}")
    list(SORT matched)
    foreach(file ${matched})
      list(APPEND inputs "${file}")
      list(APPEND options --capability "${file}")
    endforeach()
  endforeach()
  foreach(plugin ${arg_ENGINE_PLUGINS})
    if(NOT plugin MATCHES "^(dialog|clipboard|opener)$")
      message(FATAL_ERROR "corvel_context: ENGINE_PLUGINS names `${plugin}`; the engine's opt-in plugins are dialog, clipboard and opener")
    endif()
    if(DEFINED CORVEL_PLUGIN_PERMISSIONS_DIR)
      list(APPEND arg_PLUGIN_PERMISSIONS "${CORVEL_PLUGIN_PERMISSIONS_DIR}/${plugin}.permissions.json")
    else()
      list(APPEND arg_PLUGIN_PERMISSIONS "${_corvel_context_dir}/../engine/plugins/${plugin}/${plugin}.permissions.json")
    endif()
  endforeach()
  foreach(file ${arg_PLUGIN_PERMISSIONS})
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND inputs "${file}")
    list(APPEND options --plugin-permissions "${file}")
  endforeach()
  if(arg_ICON)
    list(APPEND options --icon "${arg_ICON}")
  endif()

  if(TARGET corvel-context)
    set(tool corvel-context)
    set(tool_file corvel-context)
    set(headers --headers tree)
  else()
    set(tool Corvel::context)
    set(tool_file "$<TARGET_FILE:Corvel::context>")
    set(headers "")
  endif()

  set(output "${dir}/context.cpp")
  set(schemas "${dir}/schemas")
  add_custom_command(
    OUTPUT "${output}" "${schemas}/config.schema.json" "${schemas}/capability.schema.json"
           "${schemas}/plugin-permissions.schema.json"
    COMMAND ${tool} --config "${dir}/config.json" --config-name "${config}" ${options}
            --namespace "${arg_NAMESPACE}" --assets "${arg_NAMESPACE}::embedded_assets"
            --package-name "${arg_PACKAGE_NAME}" --package-version "${arg_VERSION}" --authors "${arg_AUTHORS}"
            --description "${arg_DESCRIPTION}" --package "${arg_PACKAGE}"
            ${headers} --output "${output}" --schemas "${schemas}"
    DEPENDS ${tool_file} "${dir}/config.json" ${inputs}
    COMMENT "Compiling the context of ${arg_TARGET}"
    VERBATIM)
  target_sources(${arg_TARGET} PRIVATE "${output}")
  # Inside the engine's tree without TypeScript the page API is left out (configure said so once).
  if(arg_EMBED_JS_API AND NOT CORVEL_JS_MODULES AND NOT TARGET corvel-context)
    message(FATAL_ERROR "corvel_context(${arg_TARGET} EMBED_JS_API): this Corvel package was built without the "
      "page API (TypeScript was missing when it was built)")
  endif()
  if(arg_EMBED_JS_API AND CORVEL_JS_MODULES)
    corvel_embed_assets(${arg_TARGET} "${arg_ASSETS}" "${arg_NAMESPACE}::embedded_assets"
      MOUNT corvel "${CORVEL_JS_DIST}" ${CORVEL_JS_MODULES})
    if(TARGET corvel_js)
      add_dependencies(${arg_TARGET} corvel_js)
    endif()
  elseif(arg_MOUNT)
    corvel_embed_assets(${arg_TARGET} "${arg_ASSETS}" "${arg_NAMESPACE}::embedded_assets" MOUNT ${arg_MOUNT})
  else()
    corvel_embed_assets(${arg_TARGET} "${arg_ASSETS}" "${arg_NAMESPACE}::embedded_assets")
  endif()
endfunction()
