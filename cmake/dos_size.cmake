# Prints the size of FILE. Whatever the compiler made is kept: the size cap is
# checked by the DOSBox suite (tests/dos/run), so that a user whose GCC makes a
# larger image still gets a program that works.
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
message("${name}: ${size} bytes")
