// The C++ half of the DOS start-up (src/dos/main.cpp), the real code, on the
// host: the argument vector it builds from the PSP's command tail and the
// program's path in the environment, over the model of the DOS services. Under
// AddressSanitizer no byte is read or written past its arrays, even for the
// longest tail and the most arguments that DOS can pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dos/dos_model.h"
#include "driver/driver.h"

// the PSP that main.cpp reads as psp: the link gives that name to this writable copy
extern "C" alignas(2) uint8_t model_psp[256];
alignas(2) uint8_t model_psp[256];

extern "C" int dos_main();

namespace {

std::vector<std::string> given;
bool ends_in_null;

}  // namespace

// stands for the program: keeps the vector it is given, ended by its null entry
int siloset_main(int16_t argc, char** argv)
{
    given.assign(argv, argv + argc);
    ends_in_null = argv[argc] == nullptr;
    return 3;
}

namespace {

TEST(DosStartUp, TheVectorFromTheTailAndTheProgramsPath)
{
    const std::string longest_path = "C:\\" + std::string(120, 'P') + ".COM";  // 127 characters
    struct Case {
        const char* what;
        uint8_t length;  // the length byte at PSP:80h
        std::string tail;
        std::string path;
        std::vector<std::string> args;  // after argument 0, the path
    };
    std::vector<std::string> dashes(64, "-");
    std::string sixty_four;
    for (int i = 0; i < 64; ++i) {
        sixty_four += i == 0 ? "-" : " -";
    }
    const Case cases[] = {
        {"a tail and CR", 6, "1 2 /S\r", "C:\\SILOSET.COM", {"1", "2", "/S"}},
        {"64 arguments in 127 characters", 127, sixty_four, "C:\\SILOSET.COM", dashes},
        {"one argument of 127 characters, no CR",
         127,
         std::string(127, 'x'),
         "C:\\SILOSET.COM",
         {std::string(127, 'x')}},
        {"a length byte past 127", 255, std::string(127, 'y'), "C:\\SILOSET.COM", {std::string(127, 'y')}},
        {"the longest path", 2, "1\r", longest_path, {"1"}},
        {"no tail", 0, "\r", "A:\\S.COM", {}},
    };
    // each in a process of its own: the start-up runs once, over a bss that is all zeros
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                dos_model::set_environment(std::string("PATH=C:\\\0\0\x01\0", 12) + c.path +
                                           std::string(1, '\0'));
                model_psp[0x80] = c.length;
                std::memcpy(model_psp + 0x81, c.tail.data(), c.tail.size());
                const int status = dos_main();
                std::vector<std::string> expected = {c.path};
                expected.insert(expected.end(), c.args.begin(), c.args.end());
                if (status != 3 || given != expected || !ends_in_null) {
                    std::fprintf(stderr, "status %d, %zu arguments, %s\n", status, given.size(),
                                 ends_in_null ? "a null after them" : "no null after them");
                    for (const std::string& arg : given) {
                        std::fprintf(stderr, "[%s]\n", arg.c_str());
                    }
                    std::exit(1);
                }
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << c.what;
    }
}

}  // namespace
