# The engine as a package for applications outside this tree: headers, static libraries, the
# asset-embedding tool and helper, an exported CMake package (find_package(Corvel) gives
# Corvel::engine) and a pkg-config file. All of it is the install component "corvel-dev".
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CORVEL_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/corvel")
set(CORVEL_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Corvel")

# Public headers: every engine header, and the runtime headers that do not reach the native
# toolkits (those belong to the runtime's own sources).
file(GLOB_RECURSE _engine_headers RELATIVE "${CMAKE_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/engine/*.h")
file(GLOB_RECURSE _runtime_headers RELATIVE "${CMAKE_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/runtime/*.h")
set(_native_includes "#include <(gtk|gdk|webkit2|jsc|dbus)/")
set(_private_headers "")
foreach(pass RANGE 5)
  foreach(header ${_runtime_headers})
    if(header IN_LIST _private_headers)
      continue()
    endif()
    file(STRINGS "${CMAKE_SOURCE_DIR}/${header}" _includes REGEX "^#include ")
    foreach(line ${_includes})
      string(REGEX MATCH "^#include \"([^\"]+)\"" _quoted "${line}")
      if(line MATCHES "${_native_includes}" OR (_quoted AND CMAKE_MATCH_1 IN_LIST _private_headers))
        list(APPEND _private_headers "${header}")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_ITEM _runtime_headers ${_private_headers})
foreach(header ${_engine_headers} ${_runtime_headers})
  get_filename_component(dir "${header}" DIRECTORY)
  install(FILES "${CMAKE_SOURCE_DIR}/${header}" DESTINATION "${CORVEL_INSTALL_INCLUDEDIR}/${dir}" COMPONENT corvel-dev)
endforeach()

set_target_properties(corvel_engine PROPERTIES EXPORT_NAME engine)
set_target_properties(corvel_runtime PROPERTIES EXPORT_NAME runtime)
set_target_properties(corvel_url PROPERTIES EXPORT_NAME url)
set_target_properties(corvel-embed-assets PROPERTIES EXPORT_NAME embed-assets)
install(TARGETS corvel_engine corvel_runtime corvel_url EXPORT CorvelTargets
        ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT corvel-dev
        INCLUDES DESTINATION "${CORVEL_INSTALL_INCLUDEDIR}")
install(TARGETS corvel-embed-assets EXPORT CorvelTargets
        RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/corvel" COMPONENT corvel-dev)
install(EXPORT CorvelTargets NAMESPACE Corvel:: DESTINATION "${CORVEL_INSTALL_CMAKEDIR}" COMPONENT corvel-dev)

configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/CorvelConfig.cmake.in"
  "${CMAKE_BINARY_DIR}/CorvelConfig.cmake" INSTALL_DESTINATION "${CORVEL_INSTALL_CMAKEDIR}")
write_basic_package_version_file("${CMAKE_BINARY_DIR}/CorvelConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMinorVersion)
install(FILES "${CMAKE_BINARY_DIR}/CorvelConfig.cmake" "${CMAKE_BINARY_DIR}/CorvelConfigVersion.cmake"
              "${CMAKE_CURRENT_LIST_DIR}/embed_assets.cmake"
        DESTINATION "${CORVEL_INSTALL_CMAKEDIR}" COMPONENT corvel-dev)

# Relative to the file's own place, so the package works wherever the prefix is put.
file(RELATIVE_PATH CORVEL_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" CORVEL_PC_TO_PREFIX "${CORVEL_PC_TO_PREFIX}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/corvel.pc.in" "${CMAKE_BINARY_DIR}/corvel.pc" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/corvel.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT corvel-dev)
