# Checked builds of the test command (see CMakePresets.json):
#   VF_SANITIZE=address  AddressSanitizer with UndefinedBehaviorSanitizer; the
#                        first finding ends the process with an error.
#   VF_SANITIZE=thread   ThreadSanitizer; only the concurrency tests are built.
#   VF_BUILD_FUZZERS=ON  libFuzzer targets in fuzz/ (clang only); everything is
#                        compiled with coverage feedback for them.
# Sanitized code is compiled at -O1 with line tables: fast to build, and the
# reports still name file and line.
set(VF_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address (with undefined) or thread")
set_property(CACHE VF_SANITIZE PROPERTY STRINGS "" address thread)
option(VF_BUILD_FUZZERS "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)

set(VF_SANITIZER_FLAGS "")
if(VF_SANITIZE STREQUAL "address")
  set(VF_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(VF_SANITIZE STREQUAL "thread")
  set(VF_SANITIZER_FLAGS -fsanitize=thread)
elseif(NOT VF_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VF_SANITIZE must be empty, 'address' or 'thread', not '${VF_SANITIZE}'")
endif()

if(VF_SANITIZER_FLAGS)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(VF_DEBUG_LINES -gline-tables-only)
  else()
    set(VF_DEBUG_LINES -g1)
  endif()
  add_compile_options(${VF_SANITIZER_FLAGS} -O1 ${VF_DEBUG_LINES} -fno-omit-frame-pointer)
  add_link_options(${VF_SANITIZER_FLAGS})
endif()

if(VF_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VF_BUILD_FUZZERS needs clang (libFuzzer): configure with CMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
