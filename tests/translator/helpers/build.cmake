# HELPERS.COM and its cases, CASES.BIN: every routine of
# translator/runtime/mspabi.S against exact arithmetic (cases.py), built by
# tests/translator/helpers/run, not by every build of the dos preset.
set(helpers_dir ${CMAKE_CURRENT_LIST_DIR})
set(helpers_gen ${CMAKE_BINARY_DIR}/helpers)
add_custom_command(
  OUTPUT ${helpers_gen}/table.s ${helpers_gen}/CASES.BIN ${helpers_gen}/expect.txt
  COMMAND ${Python3_EXECUTABLE} ${helpers_dir}/cases.py ${helpers_gen}
  DEPENDS ${helpers_dir}/cases.py ${SILOSET_RUNTIME_SOURCES}
  COMMENT "Writing the helper test's cases"
  VERBATIM)
add_library(helpers_asm OBJECT EXCLUDE_FROM_ALL ${helpers_dir}/driver.S ${helpers_gen}/table.s ${SILOSET_RUNTIME_SOURCES})
# no warning passes: GNU as warns where it makes a jump of the 80386
target_compile_options(helpers_asm PRIVATE -m32 -Wa,--fatal-warnings)
set(helpers_out ${CMAKE_BINARY_DIR}/HELPERS)
add_custom_command(
  OUTPUT ${helpers_out}.COM ${helpers_out}.ELF
  COMMAND ${CMAKE_LINKER} -m elf_i386 -T ${SILOSET_DOS_LD_SCRIPT} --build-id=none --no-warn-rwx-segments
          --oformat elf32-i386 -o ${helpers_out}.ELF $<TARGET_OBJECTS:helpers_asm>
  COMMAND ${CMAKE_OBJCOPY} -O binary ${helpers_out}.ELF ${helpers_out}.COM
  DEPENDS helpers_asm $<TARGET_OBJECTS:helpers_asm> ${SILOSET_DOS_LD_SCRIPT}
  COMMAND_EXPAND_LISTS
  VERBATIM)
add_custom_target(translator_helpers DEPENDS ${helpers_out}.COM ${helpers_gen}/CASES.BIN ${helpers_gen}/expect.txt)
