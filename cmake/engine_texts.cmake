# The engine's own texts in other languages: the gettext catalogues of po/corvel (standard menu
# items, the default menu), compiled where the runtime looks for them: share/locale beside the
# directory of the program, in the build tree as once installed.
find_program(MSGFMT msgfmt REQUIRED)
include(GNUInstallDirs)
set(CORVEL_PO_DIR "${CMAKE_SOURCE_DIR}/po/corvel")
file(STRINGS "${CORVEL_PO_DIR}/LINGUAS" CORVEL_LANGUAGES REGEX "^[^#]")
string(REPLACE " " ";" CORVEL_LANGUAGES "${CORVEL_LANGUAGES}")
set(CORVEL_CATALOGUES "")
foreach(lang ${CORVEL_LANGUAGES})
  set(mo "${CMAKE_BINARY_DIR}/share/locale/${lang}/LC_MESSAGES/corvel.mo")
  add_custom_command(
    OUTPUT "${mo}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/share/locale/${lang}/LC_MESSAGES"
    COMMAND "${MSGFMT}" --check -o "${mo}" "${CORVEL_PO_DIR}/${lang}.po"
    DEPENDS "${CORVEL_PO_DIR}/${lang}.po"
    COMMENT "The engine's texts in ${lang}"
    VERBATIM)
  list(APPEND CORVEL_CATALOGUES "${mo}")
  install(FILES "${mo}" DESTINATION "${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES" COMPONENT nuvel)
endforeach()
add_custom_target(corvel-texts ALL DEPENDS ${CORVEL_CATALOGUES})
