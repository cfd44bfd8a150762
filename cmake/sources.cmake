# The program's four modules and the portable part of its run-time; every
# platform links these with its own platform layer.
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

# The x86-64 Linux platform layer (main is kept apart so tests can link the rest).
set(SILOSET_LINUX_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../src/uart/ports_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/rt/console_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/rt/env_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/driver/depth_text_linux.cpp
)
