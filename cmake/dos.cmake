# SILOSET.COM: the program's modules and the DOS run-time, compiled by the
# host's GCC as 16-bit real-mode code (-m16 gives 386 code with the operand
# and address prefixes that real mode needs) and linked into a flat image.
enable_language(ASM)

# -flto: the modules stay apart in the sources and meet in one optimisation at
# the link, where a call made once is inlined and a register that a callee
# leaves alone need not be saved. -g costs no byte of the image: its line
# table tells tests/dos/size-report which source file each code byte came from.
# For size, measured one by one: -fno-tree-loop-im, since a value hoisted out
# of a loop takes one of the few registers and is spilled to the stack, where
# every access costs a prefix and a SIB byte; -fcall-used-edi, since the image
# is one program with one calling convention of its own (the start-up only
# calls into it), so that a function that uses EDI need not save it;
# -fno-shrink-wrap, since saving registers only on the paths that need them
# copies the pushes and pops and the return onto each path;
# -fno-move-loop-invariants, the later RTL pass of -ftree-loop-im's hoisting,
# which from GCC 16 on finds values to hoist that the earlier ones left alone;
# -fno-tree-dominator-opts, since it puts a byte already compared (tail[1] ==
# '"') in place of the constant, which then needs a register of its own.
set(SILOSET_DOS_CXX_FLAGS
  -m16 -march=i386 -Os ${SILOSET_CORE_FLAGS} -fno-pic -fno-asynchronous-unwind-tables -nostdlib
  -ffunction-sections -fdata-sections -mregparm=3 -fomit-frame-pointer -mpreferred-stack-boundary=2
  -malign-data=abi -fno-tree-loop-optimize -fno-tree-loop-im -fcall-used-edi -fno-shrink-wrap
  -fno-move-loop-invariants -fno-tree-dominator-opts -flto -g
  -Wall -Wextra -Wshadow -Wundef -Werror
)

add_library(siloset_dos OBJECT ${SILOSET_CORE_SOURCES} ${SILOSET_DOS_SOURCES})
target_include_directories(siloset_dos PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(siloset_dos PRIVATE
  $<$<COMPILE_LANGUAGE:CXX>:${SILOSET_DOS_CXX_FLAGS}>
  $<$<COMPILE_LANGUAGE:ASM>:-m16 -g>
)

# siloset_dos_image(NAME TARGET [COMMANDS...]): NAME.COM from the objects of
# TARGET, linked as ELF, since ld drops unused sections (--gc-sections) only
# for ELF output, then copied out as the flat image; NAME.ELF and NAME.MAP are
# what nm, objdump and tests/dos/size-report read. The compiler drives the
# link, so that the link-time optimisation runs, with the same flags as the
# compile. COMMANDS follow, as further COMMAND arguments.
function(siloset_dos_image name target)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${name}.COM ${CMAKE_BINARY_DIR}/${name}.ELF ${CMAKE_BINARY_DIR}/${name}.MAP
    COMMAND ${CMAKE_CXX_COMPILER} ${SILOSET_DOS_CXX_FLAGS} -static -Wl,--build-id=none -Wl,-T,${SILOSET_DOS_LD_SCRIPT}
            -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--oformat,elf32-i386
            -Wl,-Map=${CMAKE_BINARY_DIR}/${name}.MAP -o ${CMAKE_BINARY_DIR}/${name}.ELF $<TARGET_OBJECTS:${target}>
    COMMAND ${CMAKE_OBJCOPY} -O binary ${CMAKE_BINARY_DIR}/${name}.ELF ${CMAKE_BINARY_DIR}/${name}.COM
    ${ARGN}
    DEPENDS ${target} $<TARGET_OBJECTS:${target}> ${SILOSET_DOS_LD_SCRIPT}
    COMMAND_EXPAND_LISTS
    VERBATIM
  )
endfunction()

set(SILOSET_COM ${CMAKE_BINARY_DIR}/SILOSET.COM)
siloset_dos_image(SILOSET siloset_dos
  COMMAND ${CMAKE_COMMAND} -DFILE=${SILOSET_COM} -P ${PROJECT_SOURCE_DIR}/cmake/dos_size.cmake
)
add_custom_target(siloset_com ALL DEPENDS ${SILOSET_COM})

# Tools of the DOSBox suite, each one small .COM in assembly.
foreach(tool bdaword inport dosver flags)
  string(TOUPPER ${tool} tool_name)
  add_library(dos_tool_${tool} OBJECT ${PROJECT_SOURCE_DIR}/tests/dos/tools/${tool}.S)
  target_compile_options(dos_tool_${tool} PRIVATE -m16)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${tool_name}.COM
    COMMAND ${CMAKE_LINKER} -m elf_i386 -T ${SILOSET_DOS_LD_SCRIPT} -o ${CMAKE_BINARY_DIR}/${tool_name}.COM
            $<TARGET_OBJECTS:dos_tool_${tool}>
    DEPENDS dos_tool_${tool} $<TARGET_OBJECTS:dos_tool_${tool}> ${SILOSET_DOS_LD_SCRIPT}
    COMMAND_EXPAND_LISTS
    VERBATIM
  )
  list(APPEND SILOSET_DOS_TOOLS ${CMAKE_BINARY_DIR}/${tool_name}.COM)
endforeach()

# ARGS: the start-up of SILOSET.COM around a program that prints the argument
# vector, to show what the start-up gives under each DOS version.
add_library(dos_tool_args OBJECT
  ${SILOSET_DOS_RT_SOURCES}
  ${PROJECT_SOURCE_DIR}/src/rt/format.cpp
  ${PROJECT_SOURCE_DIR}/src/rt/text.cpp
  ${PROJECT_SOURCE_DIR}/tests/dos/tools/args.cpp
)
target_include_directories(dos_tool_args PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(dos_tool_args PRIVATE
  $<$<COMPILE_LANGUAGE:CXX>:${SILOSET_DOS_CXX_FLAGS}>
  $<$<COMPILE_LANGUAGE:ASM>:-m16 -g>
)
siloset_dos_image(ARGS dos_tool_args)
list(APPEND SILOSET_DOS_TOOLS ${CMAKE_BINARY_DIR}/ARGS.COM)
add_custom_target(dos_test_tools ALL DEPENDS ${SILOSET_DOS_TOOLS})

include(${CMAKE_CURRENT_LIST_DIR}/dist.cmake OPTIONAL)
