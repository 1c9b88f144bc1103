if(DRAVIK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(DRAVIK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT DRAVIK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "DRAVIK_SANITIZE must be address, thread or empty")
endif()

# The fuzz configuration: the code under test carries libFuzzer's coverage instrumentation, so
# every target learns from the libraries it drives (without it only the target's own file fed the
# fuzzer). The hooks are satisfied by the sanitizer runtime where libFuzzer is not linked.
if(DRAVIK_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
