# The scanner's differential test once more under a double-byte code page (a lead-byte test of the
# binary's own, linked before the platform library), which neither Linux nor Wine's 1252 has.
if(TARGET xml)
  add_executable(xml_doublebyte_tests ${CMAKE_CURRENT_LIST_DIR}/doublebyte/DoubleByteCodePage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScannerDifferentialTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LegacyScanner.cpp)
  target_link_libraries(xml_doublebyte_tests PRIVATE xml GTest::gtest_main)
  add_test(NAME xml_doublebyte_tests COMMAND xml_doublebyte_tests)
  set_tests_properties(xml_doublebyte_tests PROPERTIES TIMEOUT 600)
endif()
