# The libraries that scripts/setup provides: deps::swscale and GTest::* everywhere, deps::freetype and deps::glew
# on Windows.

add_library(deps::swscale INTERFACE IMPORTED)

if(WIN32)
  if(DEFINED ENV{KORVEL_CACHE})
    set(cache $ENV{KORVEL_CACHE})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(cache $ENV{XDG_CACHE_HOME}/korvel)
  else()
    set(cache $ENV{HOME}/.cache/korvel)
  endif()
  math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(prefix ${cache}/win${bits})
  if(NOT EXISTS ${prefix}/lib/libswscale.a)
    message(FATAL_ERROR "The cross-built libraries are not in ${prefix}. Run scripts/setup.")
  endif()
  list(APPEND CMAKE_FIND_ROOT_PATH ${prefix})
  list(APPEND CMAKE_PREFIX_PATH ${prefix})

  target_include_directories(deps::swscale INTERFACE ${prefix}/include)
  target_link_libraries(deps::swscale INTERFACE ${prefix}/lib/libswscale.a ${prefix}/lib/libavutil.a bcrypt)

  add_library(deps::freetype INTERFACE IMPORTED)
  target_include_directories(deps::freetype INTERFACE ${prefix}/include/freetype2)
  target_link_libraries(deps::freetype INTERFACE ${prefix}/lib/libfreetype.a -l:libz.a)

  add_library(deps::glew INTERFACE IMPORTED)
  target_include_directories(deps::glew INTERFACE ${prefix}/include)
  target_compile_definitions(deps::glew INTERFACE GLEW_STATIC GLEW_NO_GLU)
  target_link_libraries(deps::glew INTERFACE ${prefix}/lib/libglew.a opengl32)
else()
  target_link_libraries(deps::swscale INTERFACE swscale avutil)
endif()

find_package(GTest CONFIG REQUIRED)
