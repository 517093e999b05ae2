# Starting programs: the recording test program and the tests of RunProgram and the platform's
# process start, in both trees.
add_executable(recordargs ${CMAKE_CURRENT_LIST_DIR}/recordargs/RecordArgs.cpp)
if(WIN32)
  target_link_libraries(recordargs PRIVATE shell32)
endif()

add_executable(process_tests
  ${CMAKE_CURRENT_LIST_DIR}/RunProgramTest.cpp
  ${PROJECT_SOURCE_DIR}/launcher/RunProgram.cpp)
target_link_libraries(process_tests PRIVATE platform test_support GTest::gtest_main)
add_dependencies(process_tests recordargs)
# The launcher's unit tests start the recording program too (the room tests exist by now: the
# room test binaries are made before any tests.cmake is read).
if(TARGET launcher_tests)
  add_dependencies(launcher_tests recordargs)
endif()
add_test(NAME process_tests COMMAND process_tests)
set_tests_properties(process_tests PROPERTIES TIMEOUT 300)
