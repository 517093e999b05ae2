# launcher.exe: the product, a Win32 GUI program with its resources, built in the Windows tree only.
if(WIN32 AND TARGET ui)
  file(GLOB launcher_app_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp)
  add_executable(launcher_exe WIN32 ${launcher_app_sources}
                 ${PROJECT_SOURCE_DIR}/ui/resources/launcher.rc)
  set_target_properties(launcher_exe PROPERTIES OUTPUT_NAME launcher)
  # ui is configured before launcher exists, so its link to launcher is made here.
  target_link_libraries(ui PUBLIC launcher)
  target_link_libraries(launcher_exe PRIVATE ui launcher)
  # Keep the stub lean: drop unused sections (the Windows tree compiles into one section per
  # function) and symbols.
  target_link_options(launcher_exe PRIVATE -Wl,--gc-sections -s)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/ui/resources/launcher.rc PROPERTIES
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/ui/resources/launcher.ico;${PROJECT_SOURCE_DIR}/ui/resources/launcher.manifest")
endif()
