# The Linux install: the program and its manual page (section 8, as it needs root).
include(GNUInstallDirs)
install(TARGETS siloset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../man/siloset.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
