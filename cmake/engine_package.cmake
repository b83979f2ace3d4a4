# The engine as a package for applications outside this tree: headers, the shared library, the
# context compiler and the asset-embedding tool with their CMake helpers, the built page API, an
# exported CMake package (find_package(Corvel) gives Corvel::engine) and a pkg-config file.
# All of it is the install component "corvel-dev".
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
# Installed under include/corvel/ and reached as <corvel/engine/...>, so an application's own
# engine/ or runtime/ folder cannot take their place: their includes of each other are rewritten
# on the way.
set(CORVEL_PUBLIC_HEADERS ${_engine_headers} ${_runtime_headers})
install(CODE "set(CORVEL_HEADERS_SOURCE \"${CMAKE_SOURCE_DIR}\")
  set(CORVEL_HEADERS \"${CORVEL_PUBLIC_HEADERS}\")
  set(CORVEL_HEADERS_DESTINATION \"${CORVEL_INSTALL_INCLUDEDIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install_headers.cmake\")" COMPONENT corvel-dev)

set_target_properties(corvel_engine PROPERTIES EXPORT_NAME engine)
set_target_properties(corvel-embed-assets PROPERTIES EXPORT_NAME embed-assets)
set_target_properties(corvel-context PROPERTIES EXPORT_NAME context)
# The tools run at build time from libexec/corvel and find the engine's library beside the package's.
file(RELATIVE_PATH _tools_to_lib "/${CMAKE_INSTALL_LIBEXECDIR}/corvel" "/${CMAKE_INSTALL_LIBDIR}")
set_target_properties(corvel-context corvel-embed-assets PROPERTIES INSTALL_RPATH "$ORIGIN/${_tools_to_lib}")
install(TARGETS corvel_engine EXPORT CorvelTargets
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT corvel-dev NAMELINK_COMPONENT corvel-dev)
# The archive, for applications that ship one program, only when asked for: with its debug
# information it is most of the package's size.
option(CORVEL_INSTALL_STATIC_LIBRARY "Install the static archive libcorvel.a with the development files" OFF)
if(CORVEL_INSTALL_STATIC_LIBRARY AND TARGET corvel_engine_static)
  set_target_properties(corvel_engine_static PROPERTIES EXPORT_NAME engine-static)
  install(TARGETS corvel_engine_static EXPORT CorvelTargets
          ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT corvel-dev)
endif()
install(TARGETS corvel-embed-assets corvel-context EXPORT CorvelTargets
        RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/corvel" COMPONENT corvel-dev)
install(EXPORT CorvelTargets NAMESPACE Corvel:: DESTINATION "${CORVEL_INSTALL_CMAKEDIR}" COMPONENT corvel-dev)

# Installed stripped, their debug information split out under lib/debug.
install(CODE "set(CORVEL_STRIPPED \"${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:corvel_engine>\"
    \"${CMAKE_INSTALL_LIBEXECDIR}/corvel/$<TARGET_FILE_NAME:corvel-context>\"
    \"${CMAKE_INSTALL_LIBEXECDIR}/corvel/$<TARGET_FILE_NAME:corvel-embed-assets>\")
  set(CORVEL_READELF \"${CMAKE_READELF}\")
  set(CORVEL_OBJCOPY \"${CMAKE_OBJCOPY}\")
  set(CORVEL_STRIP \"${CMAKE_STRIP}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install_stripped.cmake\")" COMPONENT corvel-dev)

if(CORVEL_INSTALL_STATIC_LIBRARY AND TARGET corvel_engine_static)
  set(CORVEL_PACKAGE_HAS_STATIC TRUE)
else()
  set(CORVEL_PACKAGE_HAS_STATIC FALSE)
endif()
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/CorvelConfig.cmake.in"
  "${CMAKE_BINARY_DIR}/CorvelConfig.cmake" INSTALL_DESTINATION "${CORVEL_INSTALL_CMAKEDIR}"
  PATH_VARS CORVEL_INSTALL_JSDIR CORVEL_INSTALL_PLUGINSDIR CORVEL_INSTALL_PODIR)
write_basic_package_version_file("${CMAKE_BINARY_DIR}/CorvelConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMinorVersion)
install(FILES "${CMAKE_BINARY_DIR}/CorvelConfig.cmake" "${CMAKE_BINARY_DIR}/CorvelConfigVersion.cmake"
              "${CMAKE_CURRENT_LIST_DIR}/embed_assets.cmake" "${CMAKE_CURRENT_LIST_DIR}/corvel_context.cmake"
        DESTINATION "${CORVEL_INSTALL_CMAKEDIR}" COMPONENT corvel-dev)

# The permission catalogues of the engine's opt-in plugins, for corvel_context(... ENGINE_PLUGINS).
file(GLOB corvel_plugin_permissions "${CMAKE_SOURCE_DIR}/engine/plugins/*/*.permissions.json")
install(FILES ${corvel_plugin_permissions} DESTINATION "${CORVEL_INSTALL_PLUGINSDIR}" COMPONENT corvel-dev)

# Relative to the file's own place, so the package works wherever the prefix is put.
file(RELATIVE_PATH CORVEL_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" CORVEL_PC_TO_PREFIX "${CORVEL_PC_TO_PREFIX}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/corvel.pc.in" "${CMAKE_BINARY_DIR}/corvel.pc" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/corvel.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT corvel-dev)

# The engine's licence (MIT), which the package, corvel.pc and the page API's package.json name.
install(FILES "${CMAKE_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT corvel-dev)
# Permission catalogues of the engine's opt-in command sets, for an application's
# corvel_context(PLUGIN_PERMISSIONS ...).
install(FILES "${CMAKE_SOURCE_DIR}/engine/notification/permissions.json" DESTINATION "${CMAKE_INSTALL_DATADIR}/corvel/permissions"
        RENAME notification.json COMPONENT corvel-dev)
