# The rooms that step or split text, under code page 932's lead-byte table (linked before the
# platform library): sfxpack's blocks read back, the clean-up's walk and the text helpers.
if(TARGET tools AND TARGET cleanup)
  add_executable(doublebyte_tests ${CMAKE_CURRENT_LIST_DIR}/ShiftJisCodePage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConfigBlockTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CleanupWalkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextTest.cpp)
  target_include_directories(doublebyte_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../cleanup)
  target_link_libraries(doublebyte_tests PRIVATE tools cleanup test_support GTest::gtest_main)
  add_test(NAME doublebyte_tests COMMAND doublebyte_tests)
  set_tests_properties(doublebyte_tests PROPERTIES TIMEOUT 600)
endif()
