# Helpers that every folder uses to declare its library, tests, benchmarks and tools.
#
#   zb_library(NAME SOURCES ... [LIBS ...] [GUI])
#       A static library. GUI libraries link wx_gui and share the precompiled wx header;
#       libraries without GUI must never link wx_gui.
#   zb_test(NAME LABEL folder SOURCES ... [LIBS ...] [GUI] [MAIN])
#       A GoogleTest executable registered with CTest under the folder's label.
#       Without MAIN it links gtest_main; GUI tests link the wx test main of tests/support.
#       Tests that open windows (GUI, or linking wx_gui) each run on a virtual X server of their
#       own (tests/support/own-display.sh), so tests beside them never cover their windows.
#   zb_test_on_screens(NAME FILTER pattern SCREENS WxH[_panelP] ...)
#       Runs the window tests of NAME that the filter selects again on screens of other sizes,
#       with a panel P pixels high along the bottom edge where one is named.
#   zb_bench(NAME SOURCES ... [LIBS ...])   a benchmark program that prints its figures.
#   zb_tool(NAME SOURCES ... [LIBS ...])    a helper program (fake peers, runners).

# -Wno-restrict: GCC 12 reports std::string concatenations falsely (GCC bug 105329).
set(ZB_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-restrict)

# Every GUI target reuses this one precompiled wx header: a copy per target costs about
# 150 MB of disk each, and a clean build of all of them no longer fit on a build machine.
add_library(zb_wx_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/WxPch.cpp)
target_compile_options(zb_wx_pch PRIVATE ${ZB_WARNINGS})
target_link_libraries(zb_wx_pch PUBLIC wx_gui Threads::Threads)
target_precompile_headers(zb_wx_pch PRIVATE <wx/wx.h>)

function(zb_library name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ZB_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_LIBS} Threads::Threads)
  if(A_GUI)
    target_link_libraries(${name} PUBLIC wx_gui)
    target_precompile_headers(${name} REUSE_FROM zb_wx_pch)
  endif()
endfunction()

function(zb_test name)
  cmake_parse_arguments(A "GUI;MAIN" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${ZB_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(A_GUI)
    target_link_libraries(${name} PRIVATE zb_test_gui_main wx_gui)
    target_precompile_headers(${name} REUSE_FROM zb_wx_pch)
  elseif(NOT A_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    ZB_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZB_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(A_GUI OR "wx_gui" IN_LIST A_LIBS)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/own-display.sh $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABEL}" TIMEOUT 600)
endfunction()

# Runs a window test a second time as on a Japanese X desktop, whose input method (XIM) gives
# the focused custom window an X window of its own: the toolkit draws into it and hands it the
# pointer differently.
function(zb_test_under_xim name)
  get_test_property(${name} LABELS labels)
  add_test(NAME ${name}_xim COMMAND ${CMAKE_SOURCE_DIR}/tests/support/own-display.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name}_xim PROPERTIES LABELS "${labels}" TIMEOUT 600 ENVIRONMENT GTK_IM_MODULE=xim)
endfunction()

# Runs the tests of a window test binary that `FILTER` selects (a GoogleTest filter) again on
# each screen of SCREENS (WIDTHxHEIGHT: laptops' screens, and a large one scaled to 200 %;
# WIDTHxHEIGHT_panelP: with a desktop's panel of P pixels along the bottom edge), each run named
# after its screen.
function(zb_test_on_screens name)
  cmake_parse_arguments(A "" "FILTER" "SCREENS" ${ARGN})
  get_test_property(${name} LABELS labels)
  foreach(screen ${A_SCREENS})
    string(REGEX REPLACE "_panel.*" "" size ${screen})
    set(panel 0)
    if(screen MATCHES "_panel([0-9]+)$")
      set(panel ${CMAKE_MATCH_1})
    endif()
    add_test(NAME ${name}_${screen} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/own-display.sh $<TARGET_FILE:${name}>
      --gtest_filter=${A_FILTER})
    set_tests_properties(${name}_${screen} PROPERTIES LABELS "${labels}" TIMEOUT 600
      ENVIRONMENT "ZB_SCREEN=${size};ZB_PANEL=${panel}")
  endforeach()
endfunction()

function(zb_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ZB_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

function(zb_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ZB_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endfunction()
