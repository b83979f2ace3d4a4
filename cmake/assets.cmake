# Embedding of application assets: every file of a directory, brotli-compressed at build time,
# becomes an entry of a generated `corvel::EmbeddedAssets` store.

add_executable(corvel-embed-assets ${CMAKE_CURRENT_LIST_DIR}/../tools/embed_assets.cpp)
target_link_libraries(corvel-embed-assets PRIVATE PkgConfig::BROTLIENC)

include(${CMAKE_CURRENT_LIST_DIR}/embed_assets.cmake)
