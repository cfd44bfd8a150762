# SILOSET.COM, 8086 code for every PC: the release's clang compiles the C++
# for MSP430, a 16-bit target of LLVM, as one whole program; the project's
# translator (translator/) turns its assembly into 8086 assembly, which GNU
# as assembles under .arch i8086 with the hand-written 8086 assembly, and ld
# links into a flat image at 0100h.
enable_language(ASM)

find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)

# clang, and the LLVM tools of the same release beside its real binary
find_program(SILOSET_CLANG NAMES clang++ REQUIRED)
file(REAL_PATH ${SILOSET_CLANG} siloset_clang_real)
get_filename_component(siloset_llvm_bin ${siloset_clang_real} DIRECTORY)
execute_process(COMMAND ${SILOSET_CLANG} -dumpversion OUTPUT_VARIABLE siloset_clang_version
  OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "\\..*" "" siloset_clang_major "${siloset_clang_version}")
foreach(tool llvm-link opt llvm-dis)
  string(TOUPPER ${tool} var)
  string(REPLACE "-" "_" var ${var})
  find_program(SILOSET_${var} ${tool} HINTS ${siloset_llvm_bin} NO_DEFAULT_PATH)
  if(NOT SILOSET_${var})
    message(FATAL_ERROR "${tool} of clang ${siloset_clang_version} is not in ${siloset_llvm_bin}: "
      "as root, apt-get install llvm-${siloset_clang_major} (or run scripts/need dos)")
  endif()
endforeach()

set(SILOSET_TRANSLATOR_DIR ${PROJECT_SOURCE_DIR}/translator)
file(GLOB SILOSET_TRANSLATOR_FILES CONFIGURE_DEPENDS ${SILOSET_TRANSLATOR_DIR}/*.py)
# the routines the translator copies into its output where the code calls them
list(APPEND SILOSET_TRANSLATOR_FILES ${SILOSET_TRANSLATOR_DIR}/runtime/sr.S)
set(SILOSET_RUNTIME_SOURCES ${SILOSET_TRANSLATOR_DIR}/runtime/mspabi.S)
# homes.h, which every hand-written 8086 file of the MSP430's convention
# includes: the moves of the registers between their homes (x86.HOME) and the
# places the files' code keeps them in. Written again when x86.HOME changes.
set(SILOSET_HOMES_DIR ${CMAKE_BINARY_DIR}/homes)
execute_process(COMMAND ${Python3_EXECUTABLE} ${SILOSET_TRANSLATOR_DIR}/runtime/homes.py ${SILOSET_HOMES_DIR}/homes.h
  COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${SILOSET_TRANSLATOR_DIR}/x86.py ${SILOSET_TRANSLATOR_DIR}/runtime/homes.py)
include_directories(${SILOSET_HOMES_DIR})

# The C++ as MSP430 code: 16-bit int and pointers, the generic CPU (no
# MSP430X instruction), one section for each function and object so that the
# link keeps only what is called. -g: the line table tells tests/dos/size-report
# which source file each code byte came from; it costs no byte of the image.
set(SILOSET_MSP430_FLAGS
  --target=msp430 -Oz -ffreestanding -ffunction-sections -fdata-sections
  -gline-tables-only -gdwarf-4 -I${PROJECT_SOURCE_DIR}/src
  -Wall -Wextra -Wshadow -Wundef -Werror
)
set(SILOSET_MSP430_CXX_FLAGS -std=c++17 ${SILOSET_CORE_FLAGS})
# the options of the whole program's compile into MSP430 assembly, kept in one
# file that the checks of clang's code read too
set(SILOSET_MSP430_CODEGEN_OPTIONS ${PROJECT_SOURCE_DIR}/cmake/msp430_codegen.options)
file(STRINGS ${SILOSET_MSP430_CODEGEN_OPTIONS} siloset_codegen_lines REGEX "^[^#]")
string(JOIN " " siloset_codegen_lines ${siloset_codegen_lines})
separate_arguments(SILOSET_MSP430_CODEGEN_FLAGS UNIX_COMMAND "${siloset_codegen_lines}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SILOSET_MSP430_CODEGEN_OPTIONS})

# siloset_dos_asm_library(TARGET S...): an object library of the 8086
# assembly and the MSP430 helper routines, SILOSET_RUNTIME_SOURCES
function(siloset_dos_asm_library target)
  add_library(${target} OBJECT ${ARGN} ${SILOSET_RUNTIME_SOURCES})
  # each file says .code16 and .arch i8086 itself; -m32 makes ELF32 objects (as --32)
  target_compile_options(${target} PRIVATE -m32 -g)
endfunction()

# siloset_msp430_bitcode(VAR DIR SOURCES cpp... [C_FLAGS flags...]): each
# C++ (and C) source compiled for MSP430 into DIR/N-BASE.bc, N its place in
# the list; VAR the files. C_FLAGS are added to the compile of the .c sources.
function(siloset_msp430_bitcode var dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;C_FLAGS")
  set(bitcode "")
  set(index 0)
  foreach(src ${arg_SOURCES})
    cmake_path(NORMAL_PATH src)
    get_filename_component(base ${src} NAME_WE)
    math(EXPR index "${index} + 1")
    set(bc ${dir}/${index}-${base}.bc)
    if(src MATCHES "\\.c$")
      set(language -x c ${arg_C_FLAGS})
    else()
      set(language ${SILOSET_MSP430_CXX_FLAGS})
    endif()
    add_custom_command(
      OUTPUT ${bc}
      COMMAND ${SILOSET_CLANG} ${SILOSET_MSP430_FLAGS} ${language} -emit-llvm -MD -MF ${bc}.d -c ${src} -o ${bc}
      DEPENDS ${src}
      DEPFILE ${bc}.d
      COMMENT "Compiling ${base} for MSP430"
      VERBATIM)
    list(APPEND bitcode ${bc})
  endforeach()
  set(${var} ${bitcode} PARENT_SCOPE)
endfunction()

# siloset_dos_program(NAME SOURCES cpp... ASM S... [MSP430 s...] [C_FLAGS
# flags...] [BITCODE bc...] [ASM_LIBRARY target]): NAME.COM from the C++ (and
# C) sources, the 8086 assembly and any MSP430 assembly of its own
# (translated file by file), with NAME.ELF (the linked image, which nm,
# objdump and tests/dos/size-report read) and NAME.MAP beside it, and the
# whole program's module in NAME.msp430/ (internal.bc, and as text
# internal.ll). The C++ is linked into one module, in which everything but
# the entry dos_main becomes internal, so that the whole program is optimised
# as one. C_FLAGS are added
# to the compile of the .c sources. Programs that share sources may compile
# them once: BITCODE, from siloset_msp430_bitcode, is linked in before the
# SOURCES, and ASM_LIBRARY, an object library of the ASM sources and
# SILOSET_RUNTIME_SOURCES, stands for ASM. PROGRAM_OF another program takes
# that program's C++, as it was compiled and translated, instead of SOURCES
# and BITCODE of its own.
function(siloset_dos_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ASM_LIBRARY;PROGRAM_OF" "SOURCES;ASM;MSP430;C_FLAGS;BITCODE")
  set(dir ${CMAKE_BINARY_DIR}/${name}.msp430)
  set(translated "")
  set(index 0)
  set(program "")
  set(returns "")
  set(reads "")
  if(arg_PROGRAM_OF)
    # the other program's C++, compiled and translated once for both
    list(APPEND translated ${CMAKE_BINARY_DIR}/${arg_PROGRAM_OF}.msp430/1-program.s.o)
    set(index 1)
  else()
    siloset_msp430_bitcode(own ${dir} SOURCES ${arg_SOURCES} C_FLAGS ${arg_C_FLAGS})
    set(bitcode ${arg_BITCODE} ${own})
    set(program ${dir}/program.msp430.s)
    add_custom_command(
      OUTPUT ${program}
      COMMAND ${SILOSET_LLVM_LINK} -o ${dir}/linked.bc ${bitcode}
      COMMAND ${SILOSET_OPT} -passes=internalize,globaldce -internalize-public-api-list=dos_main
              ${dir}/linked.bc -o ${dir}/internal.bc
      # as text too, whose debug locations tell tests/dos/size-report the function of each line
      COMMAND ${SILOSET_LLVM_DIS} ${dir}/internal.bc -o ${dir}/internal.ll
      COMMAND ${SILOSET_CLANG} --target=msp430 ${SILOSET_MSP430_CODEGEN_FLAGS} -S ${dir}/internal.bc
              -o ${program}
      BYPRODUCTS ${dir}/internal.ll
      DEPENDS ${bitcode} ${SILOSET_MSP430_CODEGEN_OPTIONS}
      COMMENT "Compiling ${name} for MSP430 as one program"
      VERBATIM)
    # the one caller of dos_main from outside, start.S, reads only r12 (the status) when it returns
    set(returns --returns dos_main:r12)
    # the routines outside it read only the registers that their declarations in the module pass
    set(reads --declarations ${dir}/internal.ll)
  endif()
  foreach(msp430 ${program} ${arg_MSP430})
    get_filename_component(base ${msp430} NAME_WE)
    math(EXPR index "${index} + 1")
    set(x86 ${dir}/${index}-${base}.s)
    add_custom_command(
      OUTPUT ${x86}
      COMMAND ${Python3_EXECUTABLE} ${SILOSET_TRANSLATOR_DIR}/msp430_to_8086.py ${msp430} -o ${x86} ${returns} ${reads}
      DEPENDS ${msp430} ${SILOSET_TRANSLATOR_FILES}
      COMMENT "Translating ${base} of ${name} into 8086 assembly"
      VERBATIM)
    set(returns "")
    set(reads "")
    add_custom_command(
      OUTPUT ${x86}.o
      COMMAND ${CMAKE_AS} --32 -o ${x86}.o ${x86}
      DEPENDS ${x86}
      VERBATIM)
    list(APPEND translated ${x86}.o)
  endforeach()
  if(arg_ASM_LIBRARY)
    set(asm ${arg_ASM_LIBRARY})
  else()
    set(asm ${name}_asm)
    siloset_dos_asm_library(${asm} ${arg_ASM})
  endif()
  set(out ${CMAKE_BINARY_DIR}/${name})
  add_custom_command(
    OUTPUT ${out}.COM ${out}.ELF ${out}.MAP
    COMMAND ${CMAKE_LINKER} -m elf_i386 -T ${SILOSET_DOS_LD_SCRIPT} --gc-sections --build-id=none --no-warn-rwx-segments
            --oformat elf32-i386 -Map=${out}.MAP -o ${out}.ELF ${translated} $<TARGET_OBJECTS:${asm}>
    COMMAND ${CMAKE_OBJCOPY} -O binary ${out}.ELF ${out}.COM
    DEPENDS ${translated} ${asm} $<TARGET_OBJECTS:${asm}> ${SILOSET_DOS_LD_SCRIPT}
    COMMAND_EXPAND_LISTS
    VERBATIM)
endfunction()

find_program(CMAKE_AS as REQUIRED)

set(SILOSET_COM ${CMAKE_BINARY_DIR}/SILOSET.COM)
siloset_dos_program(SILOSET SOURCES ${SILOSET_CORE_SOURCES} ${SILOSET_DOS_SOURCES} ASM ${SILOSET_DOS_ASM_SOURCES})
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/SILOSET.size
  COMMAND ${CMAKE_COMMAND} -DFILE=${SILOSET_COM} -P ${PROJECT_SOURCE_DIR}/cmake/dos_size.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/SILOSET.size
  DEPENDS ${SILOSET_COM}
  VERBATIM)
add_custom_target(siloset_com ALL DEPENDS ${SILOSET_COM} ${CMAKE_BINARY_DIR}/SILOSET.size)

# Tools of the DOSBox suite, each one small .COM in assembly.
foreach(tool bdaword inport dosver flags runtail trace)
  string(TOUPPER ${tool} tool_name)
  add_library(dos_tool_${tool} OBJECT ${PROJECT_SOURCE_DIR}/tests/dos/tools/${tool}.S)
  target_compile_options(dos_tool_${tool} PRIVATE -m32)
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
siloset_dos_program(ARGS
  SOURCES ${SILOSET_DOS_RT_SOURCES} ${PROJECT_SOURCE_DIR}/src/rt/format.cpp ${PROJECT_SOURCE_DIR}/src/rt/text.cpp
          ${PROJECT_SOURCE_DIR}/tests/dos/tools/args.cpp
  ASM ${SILOSET_DOS_ASM_SOURCES})
list(APPEND SILOSET_DOS_TOOLS ${CMAKE_BINARY_DIR}/ARGS.COM)
add_custom_target(dos_test_tools ALL DEPENDS ${SILOSET_DOS_TOOLS})

# The translator's own test programs.
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/translator ${CMAKE_BINARY_DIR}/translator)

include(${CMAKE_CURRENT_LIST_DIR}/dist.cmake OPTIONAL)
