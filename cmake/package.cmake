# The product's Debian package: `cpack -G DEB` (or the `package` target) in the build directory
# makes nuvel-auth_<version>_<arch>.deb from the install component "nuvel", with its
# dependencies worked out by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME "nuvel-auth")
set(CPACK_PACKAGE_VERSION "${NUVEL_VERSION}")
set(CPACK_PACKAGE_VENDOR "Nuvel")
set(CPACK_PACKAGE_CONTACT "Nuvel <support@${NUVEL_DOMAIN}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sign in to your Nuvel account")
set(CPACK_PACKAGE_DESCRIPTION "Nuvel Auth shows the Nuvel sign-in page in a window of its own, so you can\nsign in to your Nuvel account without a web browser.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};nuvel;/")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${NUVEL_DOMAIN}/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# What Debian asks of every package: its copyright and its changelog, compressed reproducibly.
include(GNUInstallDirs)
set(_doc "${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME}")
execute_process(COMMAND date -u -R -d "${NUVEL_RELEASE_DATE}" OUTPUT_VARIABLE NUVEL_CHANGELOG_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/changelog.in" "${CMAKE_BINARY_DIR}/packaging/changelog" @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
  COMMAND "${GZIP}" -9 -n -f -k "${CMAKE_BINARY_DIR}/packaging/changelog"
  DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog"
  VERBATIM)
add_custom_target(nuvel-changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/copyright" "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
        DESTINATION "${_doc}" COMPONENT nuvel)

include(CPack)
