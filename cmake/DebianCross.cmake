# What the cross toolchain files share: Debian's cross compiler for VEXTORIN_CROSS_TRIPLET, and the
# target's libraries and headers from /usr/<triplet> (libc6-dev-<arch>-cross, which the compiler
# pulls in), nothing of the build machine's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VEXTORIN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VEXTORIN_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${VEXTORIN_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
