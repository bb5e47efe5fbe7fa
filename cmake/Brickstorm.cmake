# Helpers shared by every folder's CMakeLists.txt.
#
# bs_library(NAME DIRS d1 d2 ... DEPS t1 t2 ...)
#   A static library from every .cpp in the given folders (relative to src/).
#   New files are picked up on the next build without touching CMake.
#   Libraries hold components that register themselves by name, so
#   executables link them whole (see bs_link_game / bs_link_platform).
set(BS_SRC_ROOT ${CMAKE_SOURCE_DIR}/src)
set_property(GLOBAL PROPERTY BS_WHOLE_LIBS "")

function(bs_library name)
  cmake_parse_arguments(A "" "EXCLUDE;ONLY" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${BS_SRC_ROOT}/${d}/*.cpp)
    list(APPEND sources ${s})
  endforeach()
  # EXCLUDE / ONLY: a regular expression on file names, to split one folder in two.
  if(A_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/[^/]*(${A_EXCLUDE})[^/]*$")
  endif()
  if(A_ONLY)
    list(FILTER sources INCLUDE REGEX "/[^/]*(${A_ONLY})[^/]*$")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${BS_SRC_ROOT})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
    set_property(GLOBAL APPEND PROPERTY BS_WHOLE_LIBS ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${BS_SRC_ROOT})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# Links the given bs_ libraries whole, so that self-registering components
# in them are never dropped by the linker.
function(bs_link_whole target)
  set(whole "")
  foreach(lib ${ARGN})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND whole "$<TARGET_FILE:${lib}>")
      add_dependencies(${target} ${lib})
    endif()
  endforeach()
  if(whole)
    target_link_libraries(${target} PRIVATE "-Wl,--whole-archive" ${whole} "-Wl,--no-whole-archive")
  endif()
  # Linked again normally for their include paths and their own dependencies.
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# Everything the game client is made of, in dependency order.
set(BS_CLIENT_LIBS bs_game bs_net bs_render bs_audio bs_physics bs_store bs_ads bs_engine
    CACHE INTERNAL "")
# What a program that talks to a room server adds.
set(BS_ONLINE_LIBS bs_client bs_netclient bs_server bs_protocol CACHE INTERNAL "")
