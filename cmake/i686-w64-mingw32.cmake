# Cross build for 32-bit Windows with Debian's mingw-w64; target exes run under Wine.
#   cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_TRIPLE i686-w64-mingw32)

# The -posix compilers use the posix thread model (winpthreads, linked statically below).
# The plain names may resolve to the win32 model, whose libstdc++ has no std::mutex or
# std::thread; GoogleTest needs std::mutex.
find_program(CMAKE_C_COMPILER NAMES ${MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MINGW_TRIPLE}-windres REQUIRED)

# Headers and libraries come from the mingw sysroot only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static: the exes import system DLLs only, no libgcc/libstdc++/winpthread DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest, gtest discovery and custom commands that run a target go through Wine, with one
# prefix per build tree. CMAKE_BINARY_DIR is the top of the build tree when the toolchain
# file is read for the project (inside try_compile it is the scratch dir, where nothing runs).
get_filename_component(_chat_scripts "${CMAKE_CURRENT_LIST_DIR}/../scripts" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${_chat_scripts}/wine-run.sh;--prefix=${CMAKE_BINARY_DIR}/wineprefix")
