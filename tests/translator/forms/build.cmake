# The forms test's DOS programs, FORMS1.COM ... : the cases of forms.py as
# MSP430 assembly, made at build time, each file translated and linked with
# the runner and a C++ driver that prints what each case left.
set(forms_dir ${CMAKE_CURRENT_LIST_DIR})
set(forms_gen ${CMAKE_BINARY_DIR}/forms)
file(GLOB forms_py CONFIGURE_DEPENDS ${forms_dir}/*.py)
# the table of refusals, shared with the unit tests
list(APPEND forms_py ${forms_dir}/../refusals.py)
# the number of programs follows the cases: cmake runs again when forms.py or its tables change
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${forms_py})
execute_process(COMMAND ${Python3_EXECUTABLE} ${forms_dir}/forms.py chunks
  OUTPUT_VARIABLE forms_programs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

set(forms_sources ${forms_gen}/cases.json ${forms_gen}/refusals.json)
foreach(program ${forms_programs})
  string(TOLOWER ${program} file)
  list(APPEND forms_sources ${forms_gen}/${file}.s)
endforeach()
add_custom_command(
  OUTPUT ${forms_sources}
  COMMAND ${Python3_EXECUTABLE} ${forms_dir}/forms.py generate ${forms_gen}
  DEPENDS ${forms_py} ${SILOSET_TRANSLATOR_FILES}
  COMMENT "Writing the forms test's cases as MSP430 assembly"
  VERBATIM)

# the C++ driver and the 8086 assembly are the same in every program: the first program's
# driver, as compiled and translated, is every other's
siloset_dos_asm_library(forms_asm ${SILOSET_DOS_ASM_SOURCES} ${forms_dir}/sandbox.S)
set_target_properties(forms_asm PROPERTIES EXCLUDE_FROM_ALL TRUE)
set(forms_coms "")
list(GET forms_programs 0 forms_first)
foreach(program ${forms_programs})
  string(TOLOWER ${program} file)
  if(program STREQUAL forms_first)
    set(driver SOURCES ${SILOSET_DOS_RT_SOURCES} ${PROJECT_SOURCE_DIR}/src/rt/format.cpp
               ${PROJECT_SOURCE_DIR}/src/rt/text.cpp ${forms_dir}/driver.cpp)
  else()
    set(driver PROGRAM_OF ${forms_first})
  endif()
  siloset_dos_program(${program} ${driver} ASM_LIBRARY forms_asm
    MSP430 ${forms_gen}/${file}.s ${forms_dir}/runner.s)
  list(APPEND forms_coms ${CMAKE_BINARY_DIR}/${program}.COM)
endforeach()
# built by tests/translator/forms/run, not by every build of the dos preset
add_custom_target(translator_forms DEPENDS ${forms_coms})
