# corvel_embed_assets(<target> <asset_dir> <function_name> [MOUNT <prefix> <dir> <files>...])
#
# Adds to <target> a generated source defining `const corvel::EmbeddedAssets& <function_name>();`
# (the name may be namespace-qualified): every file of <asset_dir>, brotli-compressed at build
# time. Adding, changing or removing a file under <asset_dir> regenerates it on the next build.
# MOUNT adds a directory made by the build (its files listed, as outputs of other build steps)
# under "/<prefix>/". Inside the engine's own tree the tool is built there; an installed engine
# brings it as Corvel::embed-assets.
function(corvel_embed_assets target asset_dir function_name)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "MOUNT")
  if(TARGET corvel-embed-assets)
    set(tool corvel-embed-assets --headers tree)
    set(tool_file corvel-embed-assets)
  else()
    set(tool Corvel::embed-assets)
    set(tool_file "$<TARGET_FILE:Corvel::embed-assets>")
  endif()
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
    COMMAND ${tool} "${dir}" "${output}" "${function_name}" ${mounts}
    DEPENDS ${tool_file} ${files} "${output}.files"
    COMMENT "Embedding assets of ${dir}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
