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

# Stripping leaves the compilers' version notes (.comment), which nothing reads at run time.
find_program(OBJCOPY objcopy REQUIRED)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE _elf_files \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/*\"
                                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/*.so*\")
    foreach(_file \${_elf_files})
      if(NOT IS_SYMLINK \"\${_file}\")
        execute_process(COMMAND \"${OBJCOPY}\" --remove-section=.comment \"\${_file}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()" COMPONENT nuvel)

# The manual page, compressed as Debian wants it (no name or time stamp in the gzip header).
set(NUVEL_MANUAL_DATE "${NUVEL_RELEASE_DATE}")
configure_file("${CMAKE_SOURCE_DIR}/packaging/nuvel-auth.1.in" "${CMAKE_BINARY_DIR}/packaging/nuvel-auth.1" @ONLY)
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/packaging/nuvel-auth.1.gz"
  COMMAND "${GZIP}" -9 -n -f -k "${CMAKE_BINARY_DIR}/packaging/nuvel-auth.1"
  DEPENDS "${CMAKE_BINARY_DIR}/packaging/nuvel-auth.1"
  VERBATIM)
add_custom_target(nuvel-manual ALL DEPENDS "${CMAKE_BINARY_DIR}/packaging/nuvel-auth.1.gz")
install(FILES "${CMAKE_BINARY_DIR}/packaging/nuvel-auth.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT nuvel)

# Every file of the archive carries the release's date, not the time of the packaging run, so two
# runs (and two builds) make the same bytes. A SOURCE_DATE_EPOCH of the caller's wins.
execute_process(COMMAND date -u -d "${NUVEL_RELEASE_DATE}" +%s OUTPUT_VARIABLE NUVEL_SOURCE_DATE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/cpack_options.cmake.in" "${CMAKE_BINARY_DIR}/packaging/cpack_options.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/packaging/cpack_options.cmake")

# Everything the package holds that the build makes (for building only that, elsewhere).
add_custom_target(nuvel-package-inputs)
add_dependencies(nuvel-package-inputs nuvel-auth nuvel-icons nuvel-changelog nuvel-manual nuvel-desktop-files)

include(CPack)
