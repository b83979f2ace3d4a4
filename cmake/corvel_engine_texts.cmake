# The engine's own texts (menus, dialogs) for a program that links the engine's archive:
#
#   corvel_engine_texts(TARGET <program> DOMAIN <name> [COMPONENT <component>] [EXCLUDE_FROM_ALL])
#
# compiles the engine's catalogues (CORVEL_ENGINE_PO_DIR: <lang>.po and LINGUAS) to
# share/locale/<lang>/LC_MESSAGES/<name>.mo in the build tree, installs them under the prefix and
# makes <name> the program's domain for them (EXCLUDE_FROM_ALL: installed only with their component). Named after the program's identifier, they cannot
# clash with another program's copy, nor with the shared library's "corvel" domain. The shared
# library's own catalogues come with it: a program that links it needs none of this.
include_guard(GLOBAL)
include(GNUInstallDirs)
find_program(CORVEL_MSGFMT msgfmt REQUIRED)

# The catalogues of `domain` in the build tree's share/locale, a target `target` that makes them,
# and their install rules in `component`.
function(corvel_engine_catalogues target domain component)
  set(_only_asked ${ARGN})  # EXCLUDE_FROM_ALL, or nothing
  file(STRINGS "${CORVEL_ENGINE_PO_DIR}/LINGUAS" _languages REGEX "^[^#]")
  string(REPLACE " " ";" _languages "${_languages}")
  set(_catalogues "")
  foreach(lang ${_languages})
    set(_dir "${CMAKE_BINARY_DIR}/share/locale/${lang}/LC_MESSAGES")
    add_custom_command(
      OUTPUT "${_dir}/${domain}.mo"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${_dir}"
      COMMAND "${CORVEL_MSGFMT}" --check -o "${_dir}/${domain}.mo" "${CORVEL_ENGINE_PO_DIR}/${lang}.po"
      DEPENDS "${CORVEL_ENGINE_PO_DIR}/${lang}.po"
      COMMENT "The engine's texts in ${lang} as ${domain}"
      VERBATIM)
    list(APPEND _catalogues "${_dir}/${domain}.mo")
    install(FILES "${_dir}/${domain}.mo" DESTINATION "${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES"
            COMPONENT "${component}" ${_only_asked})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${_catalogues})
endfunction()

function(corvel_engine_texts)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "EXCLUDE_FROM_ALL" "TARGET;DOMAIN;COMPONENT" "")
  if(NOT ARG_TARGET OR NOT ARG_DOMAIN)
    message(FATAL_ERROR "corvel_engine_texts needs TARGET and DOMAIN")
  endif()
  if(NOT ARG_DOMAIN MATCHES "^[A-Za-z0-9][A-Za-z0-9._-]*$" OR ARG_DOMAIN STREQUAL "corvel")
    message(FATAL_ERROR "corvel_engine_texts: \"${ARG_DOMAIN}\" is no domain of a program's own "
                        "(letters, digits, dots, dashes and underscores, not \"corvel\")")
  endif()
  if(NOT ARG_COMPONENT)
    set(ARG_COMPONENT Unspecified)
  endif()
  set(_only_asked "")
  if(ARG_EXCLUDE_FROM_ALL)
    set(_only_asked EXCLUDE_FROM_ALL)
  endif()
  corvel_engine_catalogues(${ARG_TARGET}-engine-texts "${ARG_DOMAIN}" "${ARG_COMPONENT}" ${_only_asked})
  set(_source "${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_engine_text_domain.cpp")
  file(CONFIGURE OUTPUT "${_source}" CONTENT
       "// The domain of the engine's texts in this program (corvel_engine_texts).\nextern \"C\" const char corvel_engine_text_domain_name[] = \"${ARG_DOMAIN}\";\n")
  target_sources(${ARG_TARGET} PRIVATE "${_source}")
  add_dependencies(${ARG_TARGET} ${ARG_TARGET}-engine-texts)
endfunction()
