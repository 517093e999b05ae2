# The platform tests start two recorder programs: platformargs (what the platform layer reports
# about the running program) and recordargs (tests/launcher, what the system hands a program).
add_executable(platformargs ${CMAKE_CURRENT_LIST_DIR}/platformargs/PlatformArgs.cpp)
target_link_libraries(platformargs PRIVATE platform)
add_dependencies(platform_tests platformargs recordargs)
# The end-to-end helper that hands off to a child of its own, for the lock handed to a program.
if(WIN32 AND TARGET handoff)
  add_dependencies(platform_tests handoff)
endif()
