# The DOS package, in the layout FreeDOS packages use: `cmake --build --preset dos
# --target dist` makes siloset.zip from the siloset_com target's SILOSET.COM.
set(SILOSET_DIST_DIR "${CMAKE_BINARY_DIR}/../dist" CACHE PATH "Folder that receives the DOS package siloset.zip")
cmake_path(ABSOLUTE_PATH SILOSET_DIST_DIR NORMALIZE)
set(siloset_dist_zip "${SILOSET_DIST_DIR}/siloset.zip")
set(siloset_dist_stage "${CMAKE_BINARY_DIR}/dist-stage")
set(siloset_dist_files APPINFO/SILOSET.LSM BIN/SILOSET.COM DOC/SILOSET/SILOSET.TXT)

# Honours SOURCE_DATE_EPOCH, so a rebuilt package can carry its release date.
string(TIMESTAMP SILOSET_ENTERED_DATE "%Y-%m-%d" UTC)
configure_file("${CMAKE_CURRENT_LIST_DIR}/SILOSET.LSM.in" "${CMAKE_BINARY_DIR}/SILOSET.LSM"
  @ONLY NEWLINE_STYLE CRLF)

# Build-machine tools, also when a cross toolchain confines the search to its sysroot.
find_program(SILOSET_PYTHON3 python3 NO_CMAKE_FIND_ROOT_PATH)
find_program(SILOSET_ZIP zip NO_CMAKE_FIND_ROOT_PATH)
if(NOT SILOSET_PYTHON3 OR NOT SILOSET_ZIP)
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E echo "The DOS package needs python3 and zip:"
            "scripts/need python3 zip, then configure again."
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
else()
  # Always rebuilt: it takes milliseconds, and it picks up every change to SILOSET.COM or README.md.
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E make_directory "${siloset_dist_stage}/APPINFO" "${siloset_dist_stage}/BIN"
            "${siloset_dist_stage}/DOC/SILOSET" "${SILOSET_DIST_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_BINARY_DIR}/SILOSET.LSM" "${siloset_dist_stage}/APPINFO/SILOSET.LSM"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_BINARY_DIR}/SILOSET.COM" "${siloset_dist_stage}/BIN/SILOSET.COM"
    COMMAND ${SILOSET_PYTHON3} "${CMAKE_CURRENT_LIST_DIR}/readme_to_txt.py"
            "${CMAKE_CURRENT_LIST_DIR}/../README.md" "${siloset_dist_stage}/DOC/SILOSET/SILOSET.TXT"
    # zip adds to an archive that exists, so start afresh; -D -X -k: no folder entries, no Unix extras, DOS names
    COMMAND ${CMAKE_COMMAND} -E rm -f "${siloset_dist_zip}"
    COMMAND ${CMAKE_COMMAND} -E chdir "${siloset_dist_stage}"
            ${SILOSET_ZIP} -q -D -X -k "${siloset_dist_zip}" ${siloset_dist_files}
    COMMENT "Packing ${siloset_dist_zip}"
    VERBATIM)
endif()
add_dependencies(dist siloset_com)
