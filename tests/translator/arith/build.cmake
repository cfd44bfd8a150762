# ARITH.COM: the arithmetic test of the helper routines and the translator,
# SILOSET.COM's start-up and output around tests/translator/arith/arith.cpp;
# tests/translator/arith/run compares what it prints with the host's build.
siloset_dos_program(ARITH
  SOURCES ${SILOSET_DOS_RT_SOURCES} ${PROJECT_SOURCE_DIR}/src/rt/format.cpp ${PROJECT_SOURCE_DIR}/src/rt/text.cpp
          ${CMAKE_CURRENT_LIST_DIR}/arith.cpp
  ASM ${SILOSET_DOS_ASM_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/shift64.S
  MSP430 ${CMAKE_CURRENT_LIST_DIR}/call64.s)
add_custom_target(arith_com ALL DEPENDS ${CMAKE_BINARY_DIR}/ARITH.COM)
