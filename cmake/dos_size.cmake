# Prints the size of FILE and fails, removing it, when it exceeds LIMIT bytes.
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
if(size GREATER LIMIT)
  file(REMOVE ${FILE})
  message(FATAL_ERROR "${name}: ${size} bytes, more than the limit of ${LIMIT}")
endif()
message("${name}: ${size} bytes (limit ${LIMIT})")
