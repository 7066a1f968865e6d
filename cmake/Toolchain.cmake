# How everything is compiled and linked, and where the results go.

# C++23 only for std::expected.
set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# The build folder has the shape of an install prefix, so a program finds its resources the same way in both.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

add_compile_options(-Wall -Wextra -Werror)
# g++ 12 warns of every member that a designated initializer leaves at its default, sees overlaps in plain
# std::string concatenation, and a mismatch in the matching new and delete of Asio's coroutine frames.
add_compile_options(-Wno-missing-field-initializers
  "$<$<CXX_COMPILER_ID:GNU>:-Wno-restrict;-Wno-mismatched-new-delete>")
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()
find_program(MOLD mold)
if(MOLD)
  add_link_options(-fuse-ld=mold)
endif()
add_link_options(LINKER:--as-needed)

set(TAVORO_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize takes them")
if(TAVORO_SANITIZE)
  add_compile_options(-fsanitize=${TAVORO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  if(TAVORO_SANITIZE MATCHES undefined)
    # This check opens a pipe, and reports sound objects as damaged in the tests that run out of descriptors.
    add_compile_options(-fno-sanitize=vptr)
  endif()
  # Asio's fences only repeat an order that its mutexes already give.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
  add_link_options(-fsanitize=${TAVORO_SANITIZE})
endif()
