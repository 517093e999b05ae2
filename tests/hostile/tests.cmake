# Hostile packages and faults: the archive reader and the extraction driver meet archives built to
# break them (tests/fixtures/make-hostile.sh), natively and under Wine.
if(TARGET launcher)
  file(GLOB hostile_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_executable(hostile_tests ${hostile_sources})
  target_link_libraries(hostile_tests PRIVATE launcher test_support GTest::gtest_main)
  add_test(NAME hostile_tests COMMAND hostile_tests)
  set_tests_properties(hostile_tests PROPERTIES FIXTURES_REQUIRED fixtures TIMEOUT 600)
endif()
