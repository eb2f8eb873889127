# Instrumentation for the whole build, chosen per build folder.
#
# TALVO_SANITIZE=address,undefined or thread: every target built with those sanitizers, any
# report fatal, so a test that trips one fails.
# TALVO_BUILD_FUZZ=ON (with clang): the libraries carry the fuzzer's coverage hooks and
# ASan+UBSan, and fuzz/ builds the fuzz targets.
set(TALVO_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread")
option(TALVO_BUILD_FUZZ "Build the fuzz targets (clang only)" OFF)

if(TALVO_BUILD_FUZZ)
  set(TALVO_SANITIZE "address,undefined")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(TALVO_SANITIZE)
  add_compile_options(-fsanitize=${TALVO_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TALVO_SANITIZE})
endif()
if(TALVO_SANITIZE MATCHES "address|undefined")
  add_library(talvo_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp)
  link_libraries(talvo_sanitizer_defaults)
endif()
