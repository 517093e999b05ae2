# Zstandard, for compact packages (method 93). Natively Debian's libzstd (its static archive where
# there is one, so that sfxpack needs no library beside it). For Windows, Debian has no mingw-w64
# build: the library is compiled here from Debian's own source package, which scripts/setup
# fetches and unpacks into build/sources/libzstd/ (docs/compact-format.md, "Building"). The
# launcher links only the decoder; sfxpack.exe the encoder too.
#   SFX_ZSTD_DECODER  what a reader of compact packages links
#   SFX_ZSTD_ENCODER  what sfxpack links to make them
if(WIN32)
  set(SFX_ZSTD_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/sources/libzstd/libzstd-1.5.4+dfsg2"
      CACHE PATH "Debian's libzstd source package, unpacked")
  if(NOT EXISTS "${SFX_ZSTD_SOURCE_DIR}/lib/zstd.h")
    message(FATAL_ERROR "libzstd's source is not at ${SFX_ZSTD_SOURCE_DIR}; run scripts/setup")
  endif()
  file(GLOB zstd_decoder_sources ${SFX_ZSTD_SOURCE_DIR}/lib/common/*.c
       ${SFX_ZSTD_SOURCE_DIR}/lib/decompress/*.c)
  file(GLOB zstd_encoder_sources ${SFX_ZSTD_SOURCE_DIR}/lib/compress/*.c)
  list(SORT zstd_decoder_sources)
  list(SORT zstd_encoder_sources)
  add_library(zstd_decoder STATIC ${zstd_decoder_sources})
  add_library(zstd_encoder STATIC ${zstd_encoder_sources})
  foreach(part zstd_decoder zstd_encoder)
    target_include_directories(${part} SYSTEM PUBLIC ${SFX_ZSTD_SOURCE_DIR}/lib)
    # The x86-64 assembly loop is written for ELF and Mach-O; -w: the library is built as its
    # authors ship it, our warning flags are for our own code.
    target_compile_definitions(${part} PRIVATE ZSTD_DISABLE_ASM)
    target_compile_options(${part} PRIVATE -w)
  endforeach()
  # The decoder rides in every launcher image: one x86-64 code path instead of a second one for
  # BMI2 processors, the single-symbol Huffman decoder and the short sequence loop keep it at
  # about 60 KB instead of 125 KB, for under a fifth of its speed (docs/performance.md).
  target_compile_definitions(zstd_decoder PRIVATE DYNAMIC_BMI2=0 HUF_FORCE_DECOMPRESS_X1
                             ZSTD_FORCE_DECOMPRESS_SEQUENCES_SHORT)
  target_link_libraries(zstd_encoder PUBLIC zstd_decoder)
  set(SFX_ZSTD_DECODER zstd_decoder)
  set(SFX_ZSTD_ENCODER zstd_encoder)
else()
  find_path(SFX_ZSTD_INCLUDE_DIR zstd.h REQUIRED)
  find_library(SFX_ZSTD_LIBRARY NAMES libzstd.a zstd REQUIRED)
  add_library(zstd_library INTERFACE)
  target_include_directories(zstd_library INTERFACE ${SFX_ZSTD_INCLUDE_DIR})
  target_link_libraries(zstd_library INTERFACE ${SFX_ZSTD_LIBRARY})
  set(SFX_ZSTD_DECODER zstd_library)
  set(SFX_ZSTD_ENCODER zstd_library)
endif()
