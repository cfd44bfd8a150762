#include "driver/driver.h"
#include "rt/console.h"

int main(int argc, char** argv)
{
    const int status = siloset_main(argc, argv);
    console_flush();
    return status;
}
