# The version (from the file VERSION, the one place it is kept) and the commit, as the generated
# header BuildVersion.h of the interface library build_version. SFX_COMMIT may be given at
# configure time (a tree exported from git has no history to ask); otherwise git is asked, and
# a tree without git says "unknown".
set(SFX_VERSION ${PROJECT_VERSION})
set(SFX_VERSION_NUMBERS "${PROJECT_VERSION_MAJOR}, ${PROJECT_VERSION_MINOR}, ${PROJECT_VERSION_PATCH}, 0")
set(SFX_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
if(NOT SFX_COMMIT)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse HEAD
                    OUTPUT_VARIABLE SFX_GIT_HEAD OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE SFX_GIT_RESULT ERROR_QUIET)
  endif()
  if(GIT_FOUND AND SFX_GIT_RESULT EQUAL 0 AND SFX_GIT_HEAD MATCHES "^[0-9a-f]+$")
    set(SFX_COMMIT_ID ${SFX_GIT_HEAD})
  else()
    set(SFX_COMMIT_ID unknown)
  endif()
else()
  set(SFX_COMMIT_ID ${SFX_COMMIT})
endif()
# configure_file leaves the header alone when nothing changed, so a reconfigure rebuilds nothing.
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildVersion.h.in ${CMAKE_BINARY_DIR}/generated/BuildVersion.h
               @ONLY)
add_library(build_version INTERFACE)
target_include_directories(build_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
