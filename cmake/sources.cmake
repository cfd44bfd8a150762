# The program's four modules and the portable part of its run-time, built the
# same for every platform; each platform links them with its own folder.
set(SILOSET_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../src/cmdline/scanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/uart/fifo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/screens/screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/rt/format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/rt/text.cpp
)

# What the modules may rely on: the compiler's own freestanding headers only.
set(SILOSET_CORE_FLAGS -ffreestanding -fno-exceptions -fno-rtti)

# src/dos/: the DOS start-up, the DOS services and what the modules' interfaces
# need from DOS: its C++, and the 8086 assembly for what C++ cannot say. The
# start-up and the DOS services come first: the test tool ARGS links them
# too, without the program.
set(SILOSET_DOS_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/dos)
set(SILOSET_DOS_RT_SOURCES
  ${SILOSET_DOS_DIR}/main.cpp
  ${SILOSET_DOS_DIR}/cmdtail.cpp
  ${SILOSET_DOS_DIR}/console.cpp
  ${SILOSET_DOS_DIR}/env.cpp
  ${SILOSET_DOS_DIR}/dos_calls.cpp
)
set(SILOSET_DOS_ASM_SOURCES
  ${SILOSET_DOS_DIR}/start.S
  ${SILOSET_DOS_DIR}/dos_calls.S
)
set(SILOSET_DOS_SOURCES
  ${SILOSET_DOS_RT_SOURCES}
  ${SILOSET_DOS_DIR}/ports.cpp
  ${SILOSET_DOS_DIR}/depth_text.cpp
)
set(SILOSET_DOS_LD_SCRIPT ${SILOSET_DOS_DIR}/dos.ld)

# src/linux/: the x86-64 Linux platform; main is kept apart so that the tests
# can link the rest.
set(SILOSET_LINUX_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/linux)
set(SILOSET_LINUX_SOURCES
  ${SILOSET_LINUX_DIR}/ports.cpp
  ${SILOSET_LINUX_DIR}/console.cpp
  ${SILOSET_LINUX_DIR}/env.cpp
  ${SILOSET_LINUX_DIR}/depth_text.cpp
)
set(SILOSET_LINUX_MAIN ${SILOSET_LINUX_DIR}/main.cpp)
