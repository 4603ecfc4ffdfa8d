# The GUI toolkit: Dear ImGui 1.86 (32-bit characters) and GLFW 3.3.8, built from the sources that
# scripts/setup fetches from Debian's source packages, and the fonts the program embeds.

# The same folder as scripts/setup's: $KZM4_TOOLKIT_CACHE, else under the user's cache folder.
if(NOT "$ENV{KZM4_TOOLKIT_CACHE}" STREQUAL "")
  set(_kzm4_toolkit "$ENV{KZM4_TOOLKIT_CACHE}")
elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_kzm4_toolkit "$ENV{XDG_CACHE_HOME}/kzm4/toolkit")
else()
  set(_kzm4_toolkit "$ENV{HOME}/.cache/kzm4/toolkit")
endif()
set(KZM4_TOOLKIT_DIR "${_kzm4_toolkit}" CACHE PATH
    "Unpacked imgui and glfw3 source packages (scripts/setup fills it)")
set(KZM4_IMGUI_DIR "${KZM4_TOOLKIT_DIR}/imgui")
set(KZM4_GLFW_DIR "${KZM4_TOOLKIT_DIR}/glfw")
if(NOT EXISTS "${KZM4_IMGUI_DIR}/imgui.h" OR NOT EXISTS "${KZM4_IMGUI_DIR}/backends/imgui_impl_glfw.cpp")
  message(FATAL_ERROR "Dear ImGui sources not found in ${KZM4_IMGUI_DIR}: run scripts/setup, "
                      "or point KZM4_TOOLKIT_DIR at the folder that holds imgui/ and glfw/.")
endif()
if(CMAKE_CROSSCOMPILING AND NOT EXISTS "${KZM4_GLFW_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "GLFW sources not found in ${KZM4_GLFW_DIR}: run scripts/setup, "
                      "or point KZM4_TOOLKIT_DIR at the folder that holds imgui/ and glfw/.")
endif()

# Third-party code keeps its own warnings to itself.
set(_kzm4_quiet $<$<OR:$<CXX_COMPILER_ID:GNU>,$<CXX_COMPILER_ID:Clang>>:-w>)

# The core of ImGui, without a window: the headless tests and the benchmarks use it alone.
add_library(kzm4_imgui STATIC
  ${KZM4_IMGUI_DIR}/imgui.cpp
  ${KZM4_IMGUI_DIR}/imgui_draw.cpp
  ${KZM4_IMGUI_DIR}/imgui_tables.cpp
  ${KZM4_IMGUI_DIR}/imgui_widgets.cpp
  ${KZM4_IMGUI_DIR}/misc/cpp/imgui_stdlib.cpp
)
target_include_directories(kzm4_imgui SYSTEM PUBLIC ${KZM4_IMGUI_DIR} ${KZM4_IMGUI_DIR}/misc/cpp)
# 32-bit characters, so that a character beyond the BMP survives editing in a text field.
target_compile_definitions(kzm4_imgui PUBLIC IMGUI_USE_WCHAR32 IMGUI_DISABLE_OBSOLETE_FUNCTIONS)
target_compile_options(kzm4_imgui PRIVATE ${_kzm4_quiet})

if(CMAKE_CROSSCOMPILING)
  set(GLFW_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
  set(GLFW_BUILD_TESTS OFF CACHE BOOL "" FORCE)
  set(GLFW_BUILD_DOCS OFF CACHE BOOL "" FORCE)
  set(GLFW_INSTALL OFF CACHE BOOL "" FORCE)
  set(BUILD_SHARED_LIBS OFF)
  enable_language(C)
  add_subdirectory(${KZM4_GLFW_DIR} ${CMAKE_BINARY_DIR}/glfw EXCLUDE_FROM_ALL SYSTEM)
  target_compile_options(glfw PRIVATE -w)
  set(KZM4_GLFW_INCLUDE ${KZM4_GLFW_DIR}/include)
else()
  find_package(glfw3 3.3 REQUIRED)
  find_package(OpenGL REQUIRED)
  get_target_property(KZM4_GLFW_INCLUDE glfw INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT KZM4_GLFW_INCLUDE)
    set(KZM4_GLFW_INCLUDE "")
  endif()
endif()

# ImGui's GLFW and OpenGL 3 backends; the OpenGL 3 backend brings its own function loader.
add_library(kzm4_imgui_glfw STATIC
  ${KZM4_IMGUI_DIR}/backends/imgui_impl_glfw.cpp
  ${KZM4_IMGUI_DIR}/backends/imgui_impl_opengl3.cpp
)
target_include_directories(kzm4_imgui_glfw SYSTEM PUBLIC ${KZM4_IMGUI_DIR}/backends)
target_link_libraries(kzm4_imgui_glfw PUBLIC kzm4_imgui glfw)
target_compile_options(kzm4_imgui_glfw PRIVATE ${_kzm4_quiet})
if(WIN32)
  target_link_libraries(kzm4_imgui_glfw PUBLIC opengl32 gdi32)
else()
  target_link_libraries(kzm4_imgui_glfw PUBLIC OpenGL::GL ${CMAKE_DL_LIBS})
endif()

# GLFW's key codes for the frame's key table, which the headless tests use without a window.
add_library(kzm4_glfw_headers INTERFACE)
if(CMAKE_CROSSCOMPILING)
  target_include_directories(kzm4_glfw_headers SYSTEM INTERFACE ${KZM4_GLFW_INCLUDE})
endif()

set(KZM4_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf (fonts-dejavu-core)")
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS "${KZM4_FONT_DIR}/${font}")
    message(FATAL_ERROR "${KZM4_FONT_DIR}/${font} not found: install fonts-dejavu-core "
                        "(scripts/setup) or set KZM4_FONT_DIR.")
  endif()
endforeach()
