# Fixes the identification strings at configure time: branch and eight hex
# digits of the revision from git, with a fallback outside a git checkout.
set(MORROW_BRANCH "local")
set(MORROW_REVISION "00000000")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --abbrev-ref HEAD
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE branch
    RESULT_VARIABLE branch_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=8 HEAD
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE revision
    RESULT_VARIABLE revision_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(branch_result EQUAL 0 AND NOT branch STREQUAL "" AND NOT branch STREQUAL "HEAD")
    string(REGEX REPLACE "[^A-Za-z0-9._]" "_" MORROW_BRANCH "${branch}")
  endif()
  if(revision_result EQUAL 0 AND revision MATCHES "^[0-9a-f]+$")
    string(SUBSTRING "${revision}00000000" 0 8 MORROW_REVISION)
  endif()
endif()
set(MORROW_BUILD_WORD "${CMAKE_BUILD_TYPE}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_info.h.in ${CMAKE_BINARY_DIR}/generated/build_info.h @ONLY)
