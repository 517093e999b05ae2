# The launcher's unit tests start the recording program; the end-to-end tests of launcher.exe
# under Wine and Xvfb (Windows tree).
if(TARGET launcher_tests AND TARGET recordargs)
  add_dependencies(launcher_tests recordargs)
endif()
