# Starts or ends the persistent wineserver of the Windows tests' prefix (run with cmake -P).
#
#   cmake -DACTION=start|stop -DWINE=<wine64> -DWINESERVER=<wineserver> -DWINEPREFIX=<folder>
#         [-DFONTS=<font files, apart by :>] -P wine_session.cmake
#
# start keeps a server that this script started and that still runs; otherwise it ends any
# server of the prefix (a server started by a plain wine start exits with its last client, and
# while it runs `wineserver -p` cannot take the prefix), starts a persistent one, and makes the
# first wine start with every stream on /dev/null: that start launches wine's own services,
# which would otherwise inherit a test's pipes and hold them open. The prefix then gets the
# font files in FONTS (its Fonts folder is where a Windows program looks for them).
cmake_minimum_required(VERSION 3.25)

foreach(var ACTION WINE WINESERVER WINEPREFIX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "wine_session.cmake needs -D${var}=...")
  endif()
endforeach()

# The server ends by itself this long after its last client, should the stop never run.
set(idle_seconds 600)
set(marker "${WINEPREFIX}/kzm4-persistent-server")

# Runs a wine command in the prefix with every stream on /dev/null; sets `rc`.
function(wine_run)
  cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND" ${ARGN})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${WINEPREFIX} WINEDEBUG=-all
            # No Mono or Gecko install prompt while a new prefix is made.
            "WINEDLLOVERRIDES=mscoree,mshtml="
            ${ARG_COMMAND}
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
    TIMEOUT ${ARG_TIMEOUT}
    RESULT_VARIABLE result)
  set(rc "${result}" PARENT_SCOPE)
endfunction()

function(server_runs out)
  wine_run(COMMAND ${WINESERVER} -k0 TIMEOUT 30)
  if(rc EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(end_server)
  wine_run(COMMAND ${WINESERVER} -k TIMEOUT 30)
  wine_run(COMMAND ${WINESERVER} -w TIMEOUT 60)
  file(REMOVE "${marker}")
endfunction()

function(warm_up)
  wine_run(COMMAND ${WINE} cmd /c exit TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "wine cannot start a program in ${WINEPREFIX}: ${rc}")
  endif()
  # The first start has made the prefix and its Windows folder.
  string(REPLACE ":" ";" fonts "${FONTS}")
  foreach(font IN LISTS fonts)
    if(NOT EXISTS "${font}")
      message(FATAL_ERROR "no font file ${font} for ${WINEPREFIX}")
    endif()
    file(COPY "${font}" DESTINATION "${WINEPREFIX}/drive_c/windows/Fonts")
  endforeach()
endfunction()

file(MAKE_DIRECTORY "${WINEPREFIX}")
# Two ctest runs of one build folder take turns.
file(LOCK "${WINEPREFIX}.lock" GUARD PROCESS TIMEOUT 600)

if(ACTION STREQUAL "start")
  if(EXISTS "${marker}")
    server_runs(running)
    if(running)
      # Also restarts the idle clock of the server we keep.
      warm_up()
      return()
    endif()
  endif()
  end_server()
  wine_run(COMMAND ${WINESERVER} -p${idle_seconds} TIMEOUT 30)
  server_runs(running)
  if(NOT running)
    message(FATAL_ERROR "wineserver -p did not stay up for ${WINEPREFIX}")
  endif()
  warm_up()
  file(TOUCH "${marker}")
elseif(ACTION STREQUAL "stop")
  end_server()
else()
  message(FATAL_ERROR "unknown ACTION ${ACTION}: start or stop")
endif()
