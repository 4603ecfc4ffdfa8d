# The application manifest that every Windows program links as a resource.
#
# kzm4_add_manifest(<target> [PER_MONITOR_DPI]): long paths and the supported systems (Windows
# 10 and 11); PER_MONITOR_DPI also declares per-monitor DPI awareness (PerMonitorV2, falling
# back to per-monitor), for a windowed program that draws itself. Nothing on other systems.

if(WIN32)
  set(KZM4_MANIFEST_DIR ${CMAKE_BINARY_DIR}/manifest)
  foreach(variant plain dpi)
    if(variant STREQUAL "dpi")
      string(CONCAT KZM4_MANIFEST_DPI "\n"
        "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
        "true/pm</dpiAware>\n"
        "      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
        "PerMonitorV2, PerMonitor</dpiAwareness>")
    else()
      set(KZM4_MANIFEST_DPI "")
    endif()
    set(KZM4_MANIFEST_FILE ${KZM4_MANIFEST_DIR}/${variant}.manifest)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/manifest/app.manifest.in ${KZM4_MANIFEST_FILE} @ONLY)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/manifest/app_manifest.rc.in
                   ${KZM4_MANIFEST_DIR}/${variant}.rc @ONLY)
  endforeach()
endif()

function(kzm4_add_manifest target)
  cmake_parse_arguments(ARG "PER_MONITOR_DPI" "" "" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  set(variant plain)
  if(ARG_PER_MONITOR_DPI)
    set(variant dpi)
  endif()
  set(rc ${KZM4_MANIFEST_DIR}/${variant}.rc)
  target_sources(${target} PRIVATE ${rc})
  # windres reads the manifest itself; the build must know that the object depends on it.
  set_property(SOURCE ${rc} TARGET_DIRECTORY ${target} APPEND
               PROPERTY OBJECT_DEPENDS ${KZM4_MANIFEST_DIR}/${variant}.manifest)
endfunction()
