# cmake --install with any prefix: bin/sfxpack, the launcher images in share/sfx-launcher (sfxpack
# looks in ../share/sfx-launcher from its own folder; bin/ is for programs the host runs, and the
# images are data to sfxpack on Linux), the licence, notices and documents in
# share/doc/sfx-launcher. The launcher images are every program of app/; the Windows tree lists
# them in launcher-images.txt, from which a native tree installs them too.
set(SFX_IMAGE_INSTALL_DIR share/sfx-launcher)
set(SFX_DOC_INSTALL_DIR share/doc/sfx-launcher)

if(TARGET sfxpack)
  install(TARGETS sfxpack RUNTIME DESTINATION bin)
endif()
install(FILES LICENSE THIRD-PARTY-NOTICES.md README.md DESTINATION ${SFX_DOC_INSTALL_DIR})
install(DIRECTORY docs/ DESTINATION ${SFX_DOC_INSTALL_DIR}/docs)

if(WIN32)
  set(sfx_image_files "")
  if(EXISTS ${PROJECT_SOURCE_DIR}/app/CMakeLists.txt)
    get_property(sfx_app_targets DIRECTORY ${PROJECT_SOURCE_DIR}/app PROPERTY BUILDSYSTEM_TARGETS)
  endif()
  foreach(target ${sfx_app_targets})
    get_target_property(target_type ${target} TYPE)
    if(target_type STREQUAL "EXECUTABLE")
      install(TARGETS ${target} RUNTIME DESTINATION ${SFX_IMAGE_INSTALL_DIR})
      string(APPEND sfx_image_files "$<TARGET_FILE:${target}>\n")
      list(APPEND sfx_image_targets ${target})
    endif()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/launcher-images.txt CONTENT "${sfx_image_files}")
  set(sfx_shipped_programs ${sfx_image_targets})
else()
  set(SFX_LAUNCHER_IMAGES_TREE ${CMAKE_BINARY_DIR}/../windows CACHE PATH
      "The Windows build tree whose launcher images a native install installs")
  install(CODE "
    set(list_file \"${SFX_LAUNCHER_IMAGES_TREE}/launcher-images.txt\")
    if(NOT EXISTS \"\${list_file}\")
      message(FATAL_ERROR \"no launcher images: \${list_file} is missing; build the Windows tree \"
                          \"first or configure with -DSFX_LAUNCHER_IMAGES_TREE=<Windows tree>\")
    endif()
    file(STRINGS \"\${list_file}\" images)
    foreach(image \${images})
      if(NOT EXISTS \"\${image}\")
        message(FATAL_ERROR \"launcher image \${image} is not built yet\")
      endif()
    endforeach()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${SFX_IMAGE_INSTALL_DIR}\" TYPE PROGRAM
         FILES \${images})")
endif()

# What a release builds of this tree: sfxpack and, in the Windows tree, the launcher images.
if(TARGET sfxpack)
  add_custom_target(release_programs DEPENDS sfxpack ${sfx_shipped_programs})
endif()
