# The platform tests start two recorder programs: platformargs (what the platform layer reports
# about the running program) and recordargs (tests/launcher, what the system hands a program).
add_executable(platformargs ${CMAKE_CURRENT_LIST_DIR}/platformargs/PlatformArgs.cpp)
target_link_libraries(platformargs PRIVATE platform)
add_dependencies(platform_tests platformargs recordargs)
