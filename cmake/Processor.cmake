# The processor the C++ compiler generates code for, from the macros it predefines rather than from
# CMAKE_SYSTEM_PROCESSOR (which is the build machine's unless a toolchain file says otherwise, and
# spells one processor several ways): VEXTORIN_PROCESSOR is amd64, arm64, i386, arm (32-bit) or
# other, in Debian's names.
#
# Doubles must be computed in double precision, one rounding per operation: 32-bit x86 computes
# them on the SSE2 unit (-msse2 -mfpmath=sse, for every target, so the tests compute their expected
# values the same way), not in the x87's wider registers, which give other results than every other
# processor and miss overflows (1E300*1E10/1E10). Any compiler that still evaluates doubles in
# wider precision is refused here.
include(CheckCXXSourceCompiles)

function(vextorin_compiler_predefines condition result)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("#if !(${condition})\n#error\n#endif\nint main() {}" ${result})
endfunction()

vextorin_compiler_predefines("defined(__x86_64__) && !defined(__ILP32__)" VEXTORIN_TARGETS_AMD64)
vextorin_compiler_predefines("defined(__aarch64__) && !defined(__ILP32__)" VEXTORIN_TARGETS_ARM64)
vextorin_compiler_predefines("defined(__i386__)" VEXTORIN_TARGETS_I386)
vextorin_compiler_predefines("defined(__arm__)" VEXTORIN_TARGETS_ARM)
if(VEXTORIN_TARGETS_AMD64)
  set(VEXTORIN_PROCESSOR amd64)
elseif(VEXTORIN_TARGETS_ARM64)
  set(VEXTORIN_PROCESSOR arm64)
elseif(VEXTORIN_TARGETS_I386)
  set(VEXTORIN_PROCESSOR i386)
elseif(VEXTORIN_TARGETS_ARM)
  set(VEXTORIN_PROCESSOR arm)
else()
  set(VEXTORIN_PROCESSOR other)
endif()

if(VEXTORIN_PROCESSOR STREQUAL "i386")
  add_compile_options(-msse2 -mfpmath=sse)
  set(CMAKE_REQUIRED_FLAGS "-msse2 -mfpmath=sse")
endif()
vextorin_compiler_predefines("__FLT_EVAL_METHOD__ == 0" VEXTORIN_DOUBLE_PRECISION)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT VEXTORIN_DOUBLE_PRECISION)
  message(FATAL_ERROR "Vextorin computes every operation in double precision, but this compiler "
                      "evaluates doubles in wider precision on this processor (FLT_EVAL_METHOD is "
                      "not 0), which gives other results than every other build. On 32-bit x86 "
                      "the build asks for SSE2 arithmetic (-msse2 -mfpmath=sse); give a compiler "
                      "that accepts it.")
endif()
message(STATUS "Target processor: ${VEXTORIN_PROCESSOR}")
