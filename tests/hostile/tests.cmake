# Hostile packages and faults: the archive reader and the extraction driver meet archives built to
# break them (tests/fixtures/make-hostile.sh), natively and under Wine.
if(TARGET launcher)
  file(GLOB hostile_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_executable(hostile_tests ${hostile_sources})
  target_link_libraries(hostile_tests PRIVATE launcher test_support GTest::gtest_main)
  add_test(NAME hostile_tests COMMAND hostile_tests)
  set_tests_properties(hostile_tests PROPERTIES FIXTURES_REQUIRED fixtures TIMEOUT 600)
endif()

# DLL planting: a DLL beside the program is found by the default search and not once the search
# is restricted the way the launcher's WinMain restricts it first thing (Windows tree).
if(WIN32)
  add_library(planted SHARED ${CMAKE_CURRENT_LIST_DIR}/dll/PlantedDll.cpp)
  set_target_properties(planted PROPERTIES PREFIX "" OUTPUT_NAME planted)
  add_executable(dllsearchprobe ${CMAKE_CURRENT_LIST_DIR}/dll/DllSearchProbe.cpp)
  add_dependencies(dllsearchprobe planted)
  add_test(NAME dll_planting_default COMMAND dllsearchprobe)
  add_test(NAME dll_planting_restricted COMMAND dllsearchprobe --restricted)
endif()
