# The context compiler: an application's configuration and capability files become the C++ of its
# compiled-in `corvel::Context`, checked at build time.

file(GLOB CORVEL_CONTEXT_COMPILER_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../tools/context/*.cpp)
list(FILTER CORVEL_CONTEXT_COMPILER_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(corvel_context_compiler STATIC ${CORVEL_CONTEXT_COMPILER_SOURCES})
target_link_libraries(corvel_context_compiler PUBLIC corvel_engine)
add_executable(corvel-context ${CMAKE_CURRENT_LIST_DIR}/../tools/context/main.cpp)
target_link_libraries(corvel-context PRIVATE corvel_context_compiler)

include(${CMAKE_CURRENT_LIST_DIR}/corvel_context.cmake)
