# End-to-end tests of the sfxpack command line with Info-ZIP, 7-Zip and Python (native tree; the
# script hands the tool Linux paths).
if(NOT WIN32 AND TARGET sfxpack)
  add_test(NAME sfxpack_cli
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sfxpack-cli.sh $<TARGET_FILE:sfxpack>
            ${SFX_FIXTURE_DIR_HOST} ${SFX_CORPUS_DIR_HOST})
  set_tests_properties(sfxpack_cli PROPERTIES FIXTURES_REQUIRED fixtures TIMEOUT 300)
endif()

# sfxpack create over FIFOs, sockets, devices and symbolic links (native tree: POSIX file types).
if(NOT WIN32 AND TARGET sfxpack)
  add_test(NAME sfxpack_refused_sources
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/sfxpack-refused-sources.py $<TARGET_FILE:sfxpack>)
  set_tests_properties(sfxpack_refused_sources PROPERTIES TIMEOUT 600)
endif()

# The package's icon, version information and execution level on a real PE image (built with
# mingw-w64 by the script), read back with llvm-readobj; refusals; a package signed by osslsigncode.
if(NOT WIN32 AND TARGET sfxpack)
  add_test(NAME sfxpack_resources
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sfxpack-resources.sh $<TARGET_FILE:sfxpack>)
  set_tests_properties(sfxpack_resources PROPERTIES TIMEOUT 300)
endif()

# sfxpack create --level 0..9 checked with Info-ZIP, 7-Zip and Python, against 7-Zip's best
# deflate, and through the streamed path (native tree).
if(NOT WIN32 AND TARGET sfxpack)
  add_test(NAME sfxpack_levels
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sfxpack-levels.sh $<TARGET_FILE:sfxpack>
            ${SFX_FIXTURE_DIR_HOST}/sfxpack/stub-small.exe)
  set_tests_properties(sfxpack_levels PROPERTIES FIXTURES_REQUIRED fixtures TIMEOUT 300)
endif()

# Compact packages over a table of trees: verify and extract give the tree back, the zstd tool
# and the test's own ZIP reading and decryption agree on every group, damage ends in a failure.
if(NOT WIN32 AND TARGET sfxpack)
  add_test(NAME sfxpack_compact
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/sfxpack-compact.py $<TARGET_FILE:sfxpack>
            ${SFX_FIXTURE_DIR_HOST}/sfxpack/stub-current.exe)
  set_tests_properties(sfxpack_compact PROPERTIES FIXTURES_REQUIRED fixtures TIMEOUT 900)
endif()
