# Libraries of the cross build that Debian ships for Linux only. The header-only ones (JSON,
# CLI11) are staged as copies, so that the Windows compiler never sees the rest of /usr/include;
# GoogleTest is compiled from Debian's sources with the cross compiler.
set(staged_include ${CMAKE_BINARY_DIR}/staged-include)
foreach(header_dir nlohmann CLI)
  if(NOT EXISTS /usr/include/${header_dir})
    message(FATAL_ERROR "/usr/include/${header_dir} is missing: scripts/setup.sh installs it")
  endif()
  file(COPY /usr/include/${header_dir} DESTINATION ${staged_include})
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${staged_include})
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${staged_include})
set(nlohmann_json_FOUND TRUE)
set(CLI11_FOUND TRUE)

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
target_compile_options(gtest PRIVATE -Wno-error)
target_compile_options(gtest_main PRIVATE -Wno-error)
set(GTest_FOUND TRUE)
