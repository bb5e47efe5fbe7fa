# Cross build for 64-bit ARM (phones) with Debian's cross compiler and the :arm64 libraries of a
# multiarch system (scripts/setup-arm64 installs both). Programs built with it run under qemu-user,
# which is also how CTest runs the tests and how gtest_discover_tests lists them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BS_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${BS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BS_TRIPLET}-g++)

# Multiarch: the arm64 libraries live beside the native ones, in /usr/lib/aarch64-linux-gnu, and
# share /usr/include. Search only there for libraries and packages, but find programs natively.
set(CMAKE_LIBRARY_ARCHITECTURE ${BS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${BS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${BS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

find_program(BS_QEMU qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BS_QEMU})
