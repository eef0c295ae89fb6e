# Cross build for arm64 with Debian's cross compiler (g++-aarch64-linux-gnu); ctest runs its
# tests under qemu-user with the target's loader and libraries. Used by script/cross-test.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VEXTORIN_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
