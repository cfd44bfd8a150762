# The DOS package, in the layout FreeDOS packages use: `cmake --build --preset dos
# --target dist` makes siloset.zip from the siloset_com target's SILOSET.COM.
set(SILOSET_DIST_DIR "${CMAKE_BINARY_DIR}/../dist" CACHE PATH "Folder that receives the DOS package siloset.zip")
cmake_path(ABSOLUTE_PATH SILOSET_DIST_DIR NORMALIZE)

# Honours SOURCE_DATE_EPOCH, so a rebuilt package can carry its release date.
string(TIMESTAMP SILOSET_ENTERED_DATE "%Y-%m-%d" UTC)
configure_file("${CMAKE_CURRENT_LIST_DIR}/SILOSET.LSM.in" "${CMAKE_BINARY_DIR}/SILOSET.LSM"
  @ONLY NEWLINE_STYLE CRLF)

# Always rebuilt: it takes a moment, and it picks up every change to SILOSET.COM
# and to the tracked files. Its packages are checked and its tools looked for
# when it runs, so that installing them needs no new configure.
add_custom_target(dist
  COMMAND "${PROJECT_SOURCE_DIR}/scripts/need" dist
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}
          -DZIP_FILE=${SILOSET_DIST_DIR}/siloset.zip -P "${CMAKE_CURRENT_LIST_DIR}/dist_pack.cmake"
  COMMENT "Packing ${SILOSET_DIST_DIR}/siloset.zip"
  VERBATIM)
add_dependencies(dist siloset_com)
