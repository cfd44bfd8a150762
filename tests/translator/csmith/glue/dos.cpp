// The DOS side of the glue: SILOSET's DOS start-up runs the Csmith program,
// whose output goes to the console as SILOSET's does.
#include "driver/driver.h"
#include "rt/console.h"

extern "C" int csmith_main(int argc, char** argv);

extern "C" void csmith_write(const char* bytes, size_t count)
{
    console_write(bytes, count);
}

int siloset_main(int16_t argc, char** argv)
{
    return csmith_main(argc, argv);
}
