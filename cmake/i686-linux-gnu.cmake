# Cross build for 32-bit x86 with Debian's cross compiler (g++-i686-linux-gnu). An x86-64 kernel
# runs its programs itself: ctest starts its tests through the target's own loader with the
# target's libraries (qemu-i386 would be far slower, and stalls in the engine's thread tests).
# Used by script/cross-test.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VEXTORIN_CROSS_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path
                                  /usr/i686-linux-gnu/lib)
