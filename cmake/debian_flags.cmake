# Debian's build flags for everything the project compiles and links: hardening (stack protector,
# format checks, fortified libc calls, full RELRO with immediate binding; Debian's compiler makes
# position-independent executables by default), and file names in the objects that do not depend
# on where the source or the build tree lie, so two builds of one source from different paths are
# identical. Optimisation and debug levels stay the build type's; sanitizer and fuzzer builds,
# whose instrumentation does not go with fortified calls, get none of it.
option(CORVEL_DEBIAN_BUILD_FLAGS "Compile and link with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(CORVEL_DEBIAN_BUILD_FLAGS AND DPKG_BUILDFLAGS AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(_env ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${_env} ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(_flags UNIX_COMMAND "${_flags}")
    # The build type sets -O and -g; the prefix maps follow below, for both trees.
    list(FILTER _flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    # Fortified calls need optimisation; a debug build would only warn of it in every file.
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
      list(FILTER _flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
    endif()
    set(CORVEL_DEBIAN_${kind} ${_flags})
  endforeach()
  add_compile_options(${CORVEL_DEBIAN_CPPFLAGS} ${CORVEL_DEBIAN_CXXFLAGS})
  add_link_options(${CORVEL_DEBIAN_LDFLAGS})
  # GCC applies the map given last first: the build tree may lie inside the source tree.
  add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
  # The linker's build id is a hash of the output, so it too is the same for the same input.
  add_link_options(-Wl,--build-id=sha1)
endif()
