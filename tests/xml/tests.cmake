# The scanner's differential test once more under a double-byte code page (code page 932's
# lead-byte table, linked before the platform library), which neither Linux nor Wine's 1252 has,
# with the tests of documents declared UTF-8 and of Shift JIS documents without a prolog.
if(TARGET xml)
  file(GLOB xml_doublebyte_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/doublebyte/*.cpp)
  add_executable(xml_doublebyte_tests ${CMAKE_CURRENT_LIST_DIR}/../doublebyte/ShiftJisCodePage.cpp
    ${xml_doublebyte_sources} ${CMAKE_CURRENT_LIST_DIR}/ScannerDifferentialTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LegacyScanner.cpp)
  target_link_libraries(xml_doublebyte_tests PRIVATE xml GTest::gtest_main)
  add_test(NAME xml_doublebyte_tests COMMAND xml_doublebyte_tests)
  set_tests_properties(xml_doublebyte_tests PROPERTIES TIMEOUT 600)
endif()
