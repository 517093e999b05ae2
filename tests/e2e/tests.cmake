# The end-to-end tests of launcher.exe under Wine and Xvfb (Windows tree).

if(WIN32 AND TARGET launcher_exe AND TARGET hello AND TARGET sfxpack)
  add_executable(windowprobe ${CMAKE_CURRENT_LIST_DIR}/helpers/WindowProbe.cpp)
  add_executable(waitforrelease ${CMAKE_CURRENT_LIST_DIR}/helpers/WaitForRelease.cpp)
  add_executable(exitcodeof ${CMAKE_CURRENT_LIST_DIR}/helpers/ExitCodeOf.cpp)
  add_executable(widehello ${CMAKE_CURRENT_LIST_DIR}/helpers/WideHello.cpp)
  target_link_libraries(widehello PRIVATE shell32)
  # A test's wine runs use a prefix of the tree's own and a display of their own (Xvfb started
  # by the driver when none is given); screenshots stay under e2e-artifacts.
  add_test(NAME launcher_e2e
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/launcher_e2e.py
            --bin ${CMAKE_BINARY_DIR}/bin
            --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
            --wine-prefix-script ${PROJECT_SOURCE_DIR}/scripts/wine-prefix
            --prefix ${CMAKE_BINARY_DIR}/e2e-wineprefix
            --work ${CMAKE_BINARY_DIR}/e2e-work
            --artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts
            --fixtures ${SFX_FIXTURE_DIR_HOST}
            --kept-fixtures ${CMAKE_CURRENT_LIST_DIR}/fixtures)
  set_tests_properties(launcher_e2e PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED fixtures)
  add_custom_target(launcher_e2e_programs ALL DEPENDS launcher_exe hello sfxpack windowprobe
                    waitforrelease exitcodeof widehello)
endif()

# The extraction folder's life (hand-off, interrupted runs, the session's end, the program's own
# folder):
# its own prefix, work folder and display.
if(WIN32 AND TARGET launcher_exe AND TARGET hello AND TARGET sfxpack)
  add_executable(handoff ${CMAKE_CURRENT_LIST_DIR}/helpers/HandOff.cpp)
  add_executable(endsession ${CMAKE_CURRENT_LIST_DIR}/helpers/EndSession.cpp)
  add_executable(ownfolder ${CMAKE_CURRENT_LIST_DIR}/helpers/OwnFolder.cpp)
  target_link_options(ownfolder PRIVATE -municode)
  add_test(NAME folder_life_e2e
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/folder_life_e2e.py
            --bin ${CMAKE_BINARY_DIR}/bin
            --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
            --wine-prefix-script ${PROJECT_SOURCE_DIR}/scripts/wine-prefix
            --prefix ${CMAKE_BINARY_DIR}/folder-life-wineprefix
            --work ${CMAKE_BINARY_DIR}/folder-life-work
            --artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts
            --fixtures ${SFX_FIXTURE_DIR_HOST})
  set_tests_properties(folder_life_e2e PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED fixtures)
  add_custom_target(folder_life_e2e_programs ALL DEPENDS launcher_exe hello sfxpack waitforrelease
                    exitcodeof handoff endsession ownfolder)
endif()

# The extract-once cache (fill, reuse, restore, versions, interrupted and concurrent starts): its
# own prefix, work folder and display.
if(WIN32 AND TARGET launcher_exe AND TARGET sfxpack)
  add_test(NAME cache_e2e
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/cache_e2e.py
            --bin ${CMAKE_BINARY_DIR}/bin
            --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
            --wine-prefix-script ${PROJECT_SOURCE_DIR}/scripts/wine-prefix
            --prefix ${CMAKE_BINARY_DIR}/cache-wineprefix
            --work ${CMAKE_BINARY_DIR}/cache-work
            --artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts
            --fixtures ${SFX_FIXTURE_DIR_HOST})
  set_tests_properties(cache_e2e PROPERTIES TIMEOUT 900 FIXTURES_REQUIRED fixtures)
  add_custom_target(cache_e2e_programs ALL DEPENDS launcher_exe sfxpack waitforrelease exitcodeof
                    widehello)
endif()

# The shipped programs import system DLLs only (zlib and the C++ runtime are linked in).
if(WIN32 AND TARGET launcher_exe AND TARGET launcher_console_exe AND TARGET sfxpack)
  add_test(NAME shipped_imports
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-imports.sh $<TARGET_FILE:launcher_exe>
            $<TARGET_FILE:launcher_console_exe> $<TARGET_FILE:sfxpack>)
endif()

# A customised, then signed package: resources read back with llvm-readobj, osslsigncode verify,
# sfxpack.exe reads it and it runs under Wine (with a prefix and a display of its own).
if(WIN32 AND TARGET launcher_exe AND TARGET hello AND TARGET sfxpack)
  add_test(NAME custom_package_e2e
    COMMAND xvfb-run -a bash ${CMAKE_CURRENT_LIST_DIR}/custom-package.sh ${CMAKE_BINARY_DIR}/bin
            ${PROJECT_SOURCE_DIR}/scripts/wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-prefix
            ${CMAKE_BINARY_DIR}/custom-wineprefix ${CMAKE_BINARY_DIR}/custom-package-work)
  set_tests_properties(custom_package_e2e PROPERTIES TIMEOUT 400)
endif()

# Packages made by sfxpack.exe at --level 0 and --level 9 (zopfli from Debian's sources), plain and
# encrypted: read by Python, unzip, sfxpack.exe verify and extract, and started under Wine.
if(WIN32 AND TARGET launcher_exe AND TARGET hello AND TARGET sfxpack)
  add_test(NAME levels_package_e2e
    COMMAND xvfb-run -a bash ${CMAKE_CURRENT_LIST_DIR}/levels-package.sh ${CMAKE_BINARY_DIR}/bin
            ${PROJECT_SOURCE_DIR}/scripts/wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-prefix
            ${CMAKE_BINARY_DIR}/levels-wineprefix ${CMAKE_BINARY_DIR}/levels-package-work)
  set_tests_properties(levels_package_e2e PROPERTIES TIMEOUT 600)
endif()

# The double-byte code page 932 (LANG ja_JP.UTF-8, which scripts/setup makes): a prefix of its own
# (booted once), work folder and display.
if(WIN32 AND TARGET launcher_exe AND TARGET widehello AND TARGET sfxpack)
  add_test(NAME codepage_e2e
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/codepage_e2e.py
            --bin ${CMAKE_BINARY_DIR}/bin
            --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
            --wine-prefix-script ${PROJECT_SOURCE_DIR}/scripts/wine-prefix
            --prefix ${CMAKE_BINARY_DIR}/wineprefix-ja
            --work ${CMAKE_BINARY_DIR}/codepage-work
            --artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts)
  set_tests_properties(codepage_e2e PROPERTIES TIMEOUT 600)
  add_custom_target(codepage_e2e_programs ALL DEPENDS launcher_exe sfxpack widehello exitcodeof
                    windowprobe waitforrelease)
endif()

# Console packages (launcher-console.exe): standard handles through pipes and files, exit codes,
# the launcher's own lines on standard error, Ctrl+C sent to the console, the session's end,
# sfxpack create --console and inspect; a prefix, work folder and display of their own.
if(WIN32 AND TARGET launcher_console_exe AND TARGET launcher_exe AND TARGET hello
   AND TARGET sfxpack)
  add_executable(consoleprogram ${CMAKE_CURRENT_LIST_DIR}/helpers/ConsoleProgram.cpp)
  target_link_libraries(consoleprogram PRIVATE shell32)
  add_executable(sendbreak ${CMAKE_CURRENT_LIST_DIR}/helpers/SendBreak.cpp)
  add_test(NAME console_e2e
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/console_e2e.py
            --bin ${CMAKE_BINARY_DIR}/bin
            --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
            --wine-prefix-script ${PROJECT_SOURCE_DIR}/scripts/wine-prefix
            --prefix ${CMAKE_BINARY_DIR}/console-wineprefix
            --work ${CMAKE_BINARY_DIR}/console-work
            --artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts
            --fixtures ${SFX_FIXTURE_DIR_HOST})
  set_tests_properties(console_e2e PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED fixtures)
  add_custom_target(console_e2e_programs ALL DEPENDS launcher_console_exe launcher_exe hello
                    sfxpack consoleprogram sendbreak exitcodeof waitforrelease endsession)
endif()

# The arguments a package hands its program: a batch program's hostile arguments and refusals,
# packages in folders cmd.exe reads specially, a real NSIS installer's folder switch; a prefix,
# work folder and display of their own.
if(WIN32 AND TARGET launcher_exe AND TARGET sfxpack)
  add_test(NAME arguments_e2e
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/arguments_e2e.py
            --bin ${CMAKE_BINARY_DIR}/bin
            --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
            --wine-prefix-script ${PROJECT_SOURCE_DIR}/scripts/wine-prefix
            --prefix ${CMAKE_BINARY_DIR}/arguments-wineprefix
            --work ${CMAKE_BINARY_DIR}/arguments-work
            --artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts
            --fixtures ${SFX_FIXTURE_DIR_HOST})
  set_tests_properties(arguments_e2e PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED fixtures)
  add_custom_target(arguments_e2e_programs ALL DEPENDS launcher_exe sfxpack exitcodeof)
endif()

# Compact packages (sfxpack.exe create --compact) started by the launcher, encrypted and not, over
# a table of trees, and damaged: its own prefix, work folder and display.
if(WIN32 AND TARGET launcher_exe AND TARGET hello AND TARGET sfxpack)
  add_test(NAME compact_e2e
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/compact_e2e.py
            --bin ${CMAKE_BINARY_DIR}/bin
            --wine-run ${PROJECT_SOURCE_DIR}/scripts/wine-run
            --wine-prefix-script ${PROJECT_SOURCE_DIR}/scripts/wine-prefix
            --prefix ${CMAKE_BINARY_DIR}/compact-wineprefix
            --work ${CMAKE_BINARY_DIR}/compact-work
            --artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts)
  set_tests_properties(compact_e2e PROPERTIES TIMEOUT 900)
  add_custom_target(compact_e2e_programs ALL DEPENDS launcher_exe hello sfxpack exitcodeof)
endif()
