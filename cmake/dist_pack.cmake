# Packs the DOS package; run by the dist target as
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DZIP_FILE=.../siloset.zip -P dist_pack.cmake
# The files, in FreeDOS's layout; every text in it has CR LF line ends.
set(files
  APPINFO/SILOSET.LSM
  BIN/SILOSET.COM
  DOC/SILOSET/LICENSE.TXT
  DOC/SILOSET/SILOSET.TXT
  SOURCE/SILOSET/SOURCES.ZIP
)

foreach(tool git python3 zip)
  find_program(tool_${tool} ${tool})
  if(NOT tool_${tool})
    message(FATAL_ERROR "The DOS package needs ${tool}, which is not on the PATH.")
  endif()
endforeach()

# run(EXECUTE_PROCESS_ARGUMENTS...): stops the packing when the command fails
function(run)
  execute_process(${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${status}")
  endif()
endfunction()

set(stage "${BINARY_DIR}/dist-stage")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/APPINFO" "${stage}/BIN" "${stage}/DOC/SILOSET" "${stage}/SOURCE/SILOSET")
file(COPY_FILE "${BINARY_DIR}/SILOSET.LSM" "${stage}/APPINFO/SILOSET.LSM")
file(COPY_FILE "${BINARY_DIR}/SILOSET.COM" "${stage}/BIN/SILOSET.COM")
configure_file("${SOURCE_DIR}/LICENSE" "${stage}/DOC/SILOSET/LICENSE.TXT" @ONLY NEWLINE_STYLE CRLF)
run(COMMAND ${tool_python3} "${SOURCE_DIR}/cmake/readme_to_txt.py" "${SOURCE_DIR}/README.md"
    "${stage}/DOC/SILOSET/SILOSET.TXT")

# The sources: the files git tracks, as they are in the tree that was built.
execute_process(COMMAND ${tool_git} -c core.quotePath=false ls-files --cached
  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status OUTPUT_VARIABLE tracked ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "SOURCES.ZIP holds the files git tracks, and git ls-files in ${SOURCE_DIR} "
    "failed: ${error}")
endif()
string(REPLACE "\n" ";" tracked "${tracked}")
set(names "")
foreach(name IN LISTS tracked)
  if(name MATCHES "^\"")
    message(FATAL_ERROR "SOURCES.ZIP cannot hold a file whose name git must quote: ${name}")
  endif()
  # a tracked file deleted in the tree was not built from
  if(NOT name STREQUAL "" AND (EXISTS "${SOURCE_DIR}/${name}" OR IS_SYMLINK "${SOURCE_DIR}/${name}"))
    string(APPEND names "${name}\n")
  endif()
endforeach()
file(WRITE "${BINARY_DIR}/dist-sources.txt" "${names}")
# -D -X: no folder entries, no Unix extras; -y: a link stays a link
run(COMMAND ${tool_zip} -q -D -X -y "${stage}/SOURCE/SILOSET/SOURCES.ZIP" -@
  WORKING_DIRECTORY "${SOURCE_DIR}" INPUT_FILE "${BINARY_DIR}/dist-sources.txt")

# zip adds to an archive that exists, so start afresh; -k: DOS names
get_filename_component(zip_dir "${ZIP_FILE}" DIRECTORY)
file(MAKE_DIRECTORY "${zip_dir}")
file(REMOVE "${ZIP_FILE}")
run(COMMAND ${tool_zip} -q -D -X -k "${ZIP_FILE}" ${files} WORKING_DIRECTORY "${stage}")
