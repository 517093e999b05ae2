# The recording test program that the launcher's tests (program start, RunProgram) and the
# platform's tests start, in both trees (the room test binaries are made before any tests.cmake is
# read).
add_executable(recordargs ${CMAKE_CURRENT_LIST_DIR}/recordargs/RecordArgs.cpp)
if(WIN32)
  target_link_libraries(recordargs PRIVATE shell32)
endif()
if(TARGET launcher_tests)
  add_dependencies(launcher_tests recordargs)
endif()

# A file system that refuses times or attributes, for the run natively: a library preloaded into
# the launcher's tests makes utimensat and chmod fail below folders of a chosen name.
if(NOT WIN32 AND TARGET launcher_tests)
  add_library(refusetimes SHARED ${CMAKE_CURRENT_LIST_DIR}/refusetimes/RefuseTimes.cpp)
  # Loaded before any sanitizer runtime could be: it carries no instrumentation of its own.
  target_compile_options(refusetimes PRIVATE -fno-sanitize=all)
  target_link_libraries(refusetimes PRIVATE ${CMAKE_DL_LIBS})
  add_dependencies(launcher_tests refusetimes)
  add_test(NAME launcher_refused_times
    COMMAND launcher_tests --gtest_filter=ExtractionRunTest.TimeOrAttributesRefused*)
  set_tests_properties(launcher_refused_times PROPERTIES FIXTURES_REQUIRED fixtures TIMEOUT 300
    ENVIRONMENT "LD_PRELOAD=$<TARGET_FILE:refusetimes>")
endif()
