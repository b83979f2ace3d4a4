# Embedding of application assets: every file of a directory, brotli-compressed at build time,
# becomes an entry of a generated `corvel::EmbeddedAssets` store.

add_executable(corvel-embed-assets ${CMAKE_CURRENT_LIST_DIR}/../tools/embed_assets.cpp)
target_link_libraries(corvel-embed-assets PRIVATE PkgConfig::BROTLIENC)

# corvel_embed_assets(<target> <asset_dir> <function_name> [MOUNT <prefix> <dir> <files>...])
#
# Adds to <target> a generated source defining `const corvel::EmbeddedAssets& <function_name>();`
# (the name may be namespace-qualified). Adding, changing or removing a file under <asset_dir>
# regenerates it on the next build. MOUNT adds a directory made by the build (its files listed,
# as outputs of other build steps) under "/<prefix>/".
function(corvel_embed_assets target asset_dir function_name)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "MOUNT")
  get_filename_component(dir "${asset_dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${dir}/*")
  set(mounts "")
  if(arg_MOUNT)
    list(POP_FRONT arg_MOUNT mount_prefix mount_dir)
    list(APPEND mounts "${mount_dir}" "${mount_prefix}")
    list(APPEND files ${arg_MOUNT})
  endif()
  string(MAKE_C_IDENTIFIER "${function_name}" id)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_${id}.cpp")
  # The file list, rewritten only when it changes, so a removed asset also regenerates the source.
  string(REPLACE ";" "\n" listing "${files}")
  file(CONFIGURE OUTPUT "${output}.files" CONTENT "${listing}\n" @ONLY)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND corvel-embed-assets "${dir}" "${output}" "${function_name}" ${mounts}
    DEPENDS corvel-embed-assets ${files} "${output}.files"
    COMMENT "Embedding assets of ${dir}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
