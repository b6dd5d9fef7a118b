enable_testing()

# Native tests, and the code that they test, link this.
add_library(sanitizers INTERFACE)
if(NOT WIN32)
  set(flags -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  target_compile_options(sanitizers INTERFACE ${flags} -fno-omit-frame-pointer -g1)
  target_compile_definitions(sanitizers INTERFACE _GLIBCXX_ASSERTIONS)
  target_link_options(sanitizers INTERFACE ${flags})
endif()

# korvel_add_run(NAME PROGRAM [ARGS ...] [WITHOUT dll...] [SCREEN] [FONTS] [DISPLAY_SIZE WxH] [RERUN_AFTER_X_ERROR])
#   Registers one run of a program with CTest, in the build folder of the calling directory.
#   WITHOUT       system libraries that Wine is to take away, such as d3d11
#   SCREEN        the run shows windows, so no other such run may overlap it; and since they may show text, it reads
#                 the font files of C:\Windows\Fonts
#   FONTS         the run takes those files away for a while, so no run that reads them may overlap it
#   DISPLAY_SIZE  the run shows windows on a virtual display of this size, such as 3840x2160, instead of the
#                 1920x1080 one that the others share; with SCREEN, only runs on a display of the same size wait for it
#   RERUN_AFTER_X_ERROR  a stress host: a run that Xlib's X error ended, with no fault of the host's own, is run once
#                 more (see tests/stress/rerun-after-x-error), and reruns.txt in the build folder says so
function(korvel_add_run name program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "SCREEN;FONTS;RERUN_AFTER_X_ERROR" "DISPLAY_SIZE" "ARGS;WITHOUT")
  if(arg_RERUN_AFTER_X_ERROR)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/stress/rerun-after-x-error ${PROJECT_BINARY_DIR}/reruns.txt
                                  ${name} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}> ${arg_ARGS})
  else()
    add_test(NAME ${name} COMMAND ${program} ${arg_ARGS})
  endif()
  # Pixels are read from the screen, so tests get the virtual display even on a desktop.
  set(environment DISPLAY=unset: KORVEL_DISPLAY_SIZE=unset:)
  set(screen screen)
  if(arg_DISPLAY_SIZE)
    set(environment DISPLAY=unset: KORVEL_DISPLAY_SIZE=set:${arg_DISPLAY_SIZE})
    set(screen screen-${arg_DISPLAY_SIZE})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT_MODIFICATION "${environment}")
  if(arg_SCREEN)
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK ${screen} fonts)
  endif()
  if(arg_FONTS)
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK fonts)
  endif()
  if(arg_WITHOUT)
    list(JOIN arg_WITHOUT "," libraries)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT WINEDLLOVERRIDES=${libraries}=)
  endif()
endfunction()

# korvel_add_test(NAME SOURCES ... [LIBRARIES ...] [options of korvel_add_run])
#   One GoogleTest program, run as one process: starting a 32-bit process under QEMU is dear.
function(korvel_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gmock_main sanitizers)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Optimising test bodies takes longer than running them.
  target_compile_options(${name} PRIVATE -O1)
  korvel_add_run(${name} ${name} ${arg_UNPARSED_ARGUMENTS})
endfunction()
