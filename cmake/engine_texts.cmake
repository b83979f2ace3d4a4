# The engine's own texts in other languages: the gettext catalogues of po/corvel (standard menu
# items, the default menu, the runtime's dialogs). The shared library's domain is "corvel", its
# catalogues compiled where the runtime looks for them (share/locale beside the library in the
# build tree, <prefix>/share/locale once installed) and installed with the development files.
# A program that links the archive gives them a domain of its own with corvel_engine_texts().
include(GNUInstallDirs)
set(CORVEL_ENGINE_PO_DIR "${CMAKE_SOURCE_DIR}/po/corvel")
include(cmake/corvel_engine_texts.cmake)
corvel_engine_catalogues(corvel-texts corvel corvel-dev)

# The runtime finds the catalogues from where its code was loaded, by the install's own layout.
file(RELATIVE_PATH _corvel_lib_to_locale "/${CMAKE_INSTALL_LIBDIR}" "/${CMAKE_INSTALL_LOCALEDIR}")
file(RELATIVE_PATH _corvel_bin_to_locale "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LOCALEDIR}")
set_property(SOURCE runtime/desktop/engine_texts.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  CORVEL_LIBDIR_TO_LOCALEDIR="${_corvel_lib_to_locale}" CORVEL_BINDIR_TO_LOCALEDIR="${_corvel_bin_to_locale}")

# For programs outside this tree that link the installed archive: the sources of the catalogues
# and the function that compiles them under a program's domain.
file(GLOB _corvel_po_files CONFIGURE_DEPENDS "${CORVEL_ENGINE_PO_DIR}/*.po")
install(FILES ${_corvel_po_files} "${CORVEL_ENGINE_PO_DIR}/LINGUAS"
        DESTINATION "${CORVEL_INSTALL_PODIR}" COMPONENT corvel-dev)
install(FILES "${CMAKE_SOURCE_DIR}/cmake/corvel_engine_texts.cmake"
        DESTINATION "${CMAKE_INSTALL_LIBDIR}/cmake/Corvel" COMPONENT corvel-dev)
