# Csmith's programs for DOS, each one NAME.COM through siloset_dos_program
# with the DOS start-up and the glue: the reduced programs kept in kept/
# (target csmith_kept), and when SILOSET_CSMITH_PROGRAMS names a folder, the
# generated programs in it (target csmith_programs). Neither is built by
# default: tests/translator/csmith/run builds them and compares them with the
# host build. Without Csmith's headers (libcsmith-dev) nothing is defined.
find_path(SILOSET_CSMITH_INCLUDE_DIR csmith.h PATH_SUFFIXES csmith)
if(NOT SILOSET_CSMITH_INCLUDE_DIR)
  return()
endif()
set(SILOSET_CSMITH_PROGRAMS "" CACHE PATH "A folder of generated Csmith programs to build for DOS")

set(csmith_glue ${CMAKE_CURRENT_LIST_DIR}/glue)
set(csmith_c_flags -w -I${csmith_glue} -I${csmith_glue}/include -I${SILOSET_CSMITH_INCLUDE_DIR} -Dmain=csmith_main)
# what every program shares, the start-up, the glue and the 8086 assembly, built once for all
siloset_msp430_bitcode(csmith_common ${CMAKE_BINARY_DIR}/csmith_common.msp430
  SOURCES ${SILOSET_DOS_RT_SOURCES} ${csmith_glue}/dos.cpp ${csmith_glue}/runtime.c C_FLAGS ${csmith_c_flags})
siloset_dos_asm_library(csmith_asm ${SILOSET_DOS_ASM_SOURCES})
set_target_properties(csmith_asm PROPERTIES EXCLUDE_FROM_ALL TRUE)
# csmith_dos_programs(TARGET PREFIX SOURCES...): PREFIX_NAME.COM for each
# NAME.c, all built by TARGET
function(csmith_dos_programs target prefix)
  set(coms "")
  foreach(source ${ARGN})
    get_filename_component(base ${source} NAME_WE)
    set(name ${prefix}_${base})
    siloset_dos_program(${name} BITCODE ${csmith_common} SOURCES ${source} ASM_LIBRARY csmith_asm
      C_FLAGS ${csmith_c_flags})
    list(APPEND coms ${CMAKE_BINARY_DIR}/${name}.COM)
  endforeach()
  add_custom_target(${target} DEPENDS ${coms})
endfunction()

file(GLOB csmith_kept CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/kept/*.c)
csmith_dos_programs(csmith_kept csmith_kept ${csmith_kept})
if(SILOSET_CSMITH_PROGRAMS)
  file(GLOB csmith_programs CONFIGURE_DEPENDS ${SILOSET_CSMITH_PROGRAMS}/*.c)
  csmith_dos_programs(csmith_programs csmith ${csmith_programs})
endif()
