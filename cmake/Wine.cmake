# Running the Windows tests under wine: the loader, the prefix, and the session every test needs.
#
# Every Windows test requires the CTest fixture kzm4_wine: its setup starts a persistent
# wineserver and makes the prefix's first start with every stream on /dev/null, its cleanup
# ends the server. The test functions of tests/CMakeLists.txt add the requirement.

find_program(KZM4_WINE NAMES wine64 HINTS /usr/lib/wine DOC "wine loader for the Windows tests"
             REQUIRED)
find_program(KZM4_WINESERVER NAMES wineserver HINTS /usr/lib/wine
             DOC "wineserver of the wine loader" REQUIRED)
set(KZM4_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# A new prefix has no font for CJK or emoji: the session copies these into its Fonts folder, as
# a Windows system has its own there.
set(KZM4_WINE_FONTS /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
    /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf
    CACHE STRING "font files the Windows tests' prefix gets")

set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${KZM4_WINEPREFIX} WINEDEBUG=-all ${KZM4_WINE})

# What a Windows test needs: the session fixture, and for a test whose command is a host
# program that starts wine itself, the loader and the prefix in its environment.
set(KZM4_WINE_TESTS ON)
set(KZM4_WINE_FIXTURE kzm4_wine)
set(KZM4_WINE_TEST_PROPERTIES FIXTURES_REQUIRED ${KZM4_WINE_FIXTURE})
set(KZM4_WINE_TEST_ENVIRONMENT WINEPREFIX=${KZM4_WINEPREFIX} WINEDEBUG=-all KZM4_WINE=${KZM4_WINE})

# The session script's command for an action (start or stop).
function(kzm4_wine_session_command out action)
  # One argument, whatever the command goes through: the paths apart by ':', as in PATH.
  list(JOIN KZM4_WINE_FONTS ":" fonts)
  set(${out}
      ${CMAKE_COMMAND} -DACTION=${action} -DWINE=${KZM4_WINE} -DWINESERVER=${KZM4_WINESERVER}
      -DWINEPREFIX=${KZM4_WINEPREFIX} -DFONTS=${fonts} -P ${KZM4_WINE_SESSION_SCRIPT}
      PARENT_SCOPE)
endfunction()
set(KZM4_WINE_SESSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/wine_session.cmake)

# The fixture's setup and cleanup tests; called once, where the tests are defined.
function(kzm4_add_wine_session_tests)
  kzm4_wine_session_command(start start)
  kzm4_wine_session_command(stop stop)
  add_test(NAME wine.session_start COMMAND ${start})
  add_test(NAME wine.session_stop COMMAND ${stop})
  set_tests_properties(wine.session_start PROPERTIES FIXTURES_SETUP ${KZM4_WINE_FIXTURE} TIMEOUT 600)
  set_tests_properties(wine.session_stop PROPERTIES FIXTURES_CLEANUP ${KZM4_WINE_FIXTURE} TIMEOUT 120)
endfunction()

# gtest_discover_tests lists a program's cases by running it under wine when ctest starts,
# before any fixture: this wraps the include file it has just added so that the session is up
# first whenever that listing will run (a new program or a new include file).
function(kzm4_wine_guard_discovery target)
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(POP_BACK includes discovery)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_wine_listed.stamp)
  set(guard ${CMAKE_CURRENT_BINARY_DIR}/${target}_wine_guard.cmake)
  kzm4_wine_session_command(session start)
  list(JOIN session "]==] [==[" session)
  file(GENERATE OUTPUT ${guard} CONTENT "\
# Starts the wine session before ${target}'s cases are listed under wine.
set(exe [==[$<TARGET_FILE:${target}>]==])
set(stamp [==[${stamp}]==])
set(discovery [==[${discovery}]==])
if(EXISTS \"\${exe}\" AND (NOT EXISTS \"\${stamp}\" OR
                           NOT \"\${stamp}\" IS_NEWER_THAN \"\${exe}\" OR
                           NOT \"\${stamp}\" IS_NEWER_THAN \"\${discovery}\"))
  execute_process(COMMAND [==[${session}]==]
                  INPUT_FILE /dev/null RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"the wine session did not start: \${rc}\")
  endif()
endif()
include(\"\${discovery}\")
file(TOUCH \"\${stamp}\")
")
  list(APPEND includes ${guard})
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${includes})
endfunction()
