# Builds of one commit give the same bytes wherever and whenever they run.

# Static libraries without time stamps, owners or modes of their members (GNU ar's D).
foreach(language C CXX)
  set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${language}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()

if(WIN32)
  # The linker would write the link time into the PE header.
  add_link_options(-Wl,--no-insert-timestamp)
endif()

if(SFX_RELEASE)
  # No folder of the build machine in the binaries (__FILE__, debug paths). Only the release
  # trees: in the others the options would differ per worktree and keep ccache from sharing.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
  if(NOT WIN32)
    # The C++ runtime and zlib are linked in; the C library stays shared (linking glibc in
    # would bind the release to its LGPL relinking terms and break its name services).
    add_link_options(-static-libstdc++ -static-libgcc)
  endif()
endif()

if(SFX_RELEASE)
  # The shipped programs carry no symbol table.
  add_link_options(-s)
endif()
