# Third-party libraries: nlohmann/json (header-only) and GoogleTest, for native and cross builds.

# A cross build must not see the host's /usr/include, so it gets a copy of the JSON headers.
if(CMAKE_CROSSCOMPILING)
  set(KZM4_JSON_HEADERS "/usr/include/nlohmann" CACHE PATH "nlohmann/json headers to copy")
  file(COPY ${KZM4_JSON_HEADERS} DESTINATION ${CMAKE_BINARY_DIR}/third_party/include)
  add_library(kzm4_json INTERFACE)
  target_include_directories(kzm4_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/third_party/include)
else()
  find_package(nlohmann_json 3.10 REQUIRED)
  add_library(kzm4_json INTERFACE)
  target_link_libraries(kzm4_json INTERFACE nlohmann_json::nlohmann_json)
endif()

if(KZM4_BUILD_TESTS)
  if(CMAKE_CROSSCOMPILING)
    set(KZM4_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources for cross builds")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${KZM4_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    # GoogleTest's own CMake defines the GTest:: aliases.
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
endif()
