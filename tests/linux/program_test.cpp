// The real Linux executable, run as its own process: what it writes on a
// Linux console, and how it stops when it cannot reach the hardware.
#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "linux/ports.h"
#include "rt/console.h"
#include "rt/rt.h"
#include "uart/ports.h"

namespace {

const std::string HR = [] {
    std::string line;
    for (int i = 0; i < 76; ++i) {
        line += "═";
    }
    return line;
}();
const std::string BANNER = "╔" + HR +
                           "╗\n"
                           "║ SILOSET ver 1.4" +
                           std::string(59, ' ') +
                           "0║\n"
                           "║" +
                           std::string(61, ' ') +
                           "/? for help... ║\n"
                           "║" +
                           std::string(76, ' ') +
                           "║\n"
                           "╚" +
                           HR + "╝\n";

// The unprivileged user the tests run the program as, when they run as root.
constexpr uid_t UNPRIVILEGED = 65534;

// Drops root, if the tests run as root, so that no port and no /dev/mem can be reached.
bool become_unprivileged()
{
    if (geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(UNPRIVILEGED) != 0 || setuid(UNPRIVILEGED) != 0) {
            return false;
        }
    }
    return geteuid() != 0;
}

std::string read_all(int fd)
{
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

std::string slurp(int fd)
{
    lseek(fd, 0, SEEK_SET);
    return read_all(fd);
}

int temporary_file()
{
    char name[] = "/tmp/siloset-test-XXXXXX";
    const int fd = mkstemp(name);
    unlink(name);
    return fd;
}

// A copy of the program that the unprivileged user can execute: the build
// tree may lie where that user cannot enter (a checkout in /root, mode 700).
struct UnprivilegedCopy {
    std::string dir;
    std::string path;
    std::string problem;  // why there is no copy; empty when there is

    UnprivilegedCopy()
    {
        char name[] = "/tmp/siloset-test-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            problem = std::string("mkdtemp /tmp/siloset-test-XXXXXX: ") + std::strerror(errno);
            return;
        }
        dir = name;
        path = dir + "/siloset";
        // others may pass through the directory to the program, not list it
        if (chmod(dir.c_str(), 0711) != 0) {
            problem = "chmod " + dir + ": " + std::strerror(errno);
            return;
        }
        std::ifstream in(SILOSET_BINARY, std::ios::binary);
        std::ofstream out(path, std::ios::binary);
        out << in.rdbuf();
        out.close();
        if (!in || !out || chmod(path.c_str(), 0755) != 0) {
            problem = std::string("copying ") + SILOSET_BINARY + " to " + path + " failed";
        }
    }
    ~UnprivilegedCopy()
    {
        if (!dir.empty()) {
            unlink(path.c_str());
            rmdir(dir.c_str());
        }
    }
    UnprivilegedCopy(const UnprivilegedCopy&) = delete;
    UnprivilegedCopy& operator=(const UnprivilegedCopy&) = delete;
};

const UnprivilegedCopy& unprivileged_copy()
{
    static const UnprivilegedCopy copy;  // removed when the test program exits
    return copy;
}

struct Outcome {
    std::string out;
    std::string err;
    int status;  // exit status, or -1 when it did not exit normally
};

// Where the program's standard output goes: by default a file, read back after
// the run; else child_end, which the program gets as its standard output while
// the test reads the other end with read_output until the run ends.
struct Output {
    int child_end = -1;
    std::function<std::string(pid_t)> read_output;
};

Outcome run_unprivileged(std::vector<std::string> args, const char* depth_variable = nullptr,
                         const Output& output = {})
{
    args.insert(args.begin(), "siloset");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::string variable = depth_variable != nullptr ? std::string("SILOSET_DEPTH=") + depth_variable : "";
    std::vector<char*> envp;
    if (depth_variable != nullptr) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    const UnprivilegedCopy& copy = unprivileged_copy();
    if (!copy.problem.empty()) {
        ADD_FAILURE() << "cannot run the program unprivileged: " << copy.problem;
        return Outcome{"", "", -1};
    }
    // the child says on this pipe why it could not start the program; a successful exec closes it
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        return Outcome{"", "", -1};
    }
    const int out = output.child_end >= 0 ? output.child_end : temporary_file();
    const int err = temporary_file();
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        const char* step = "drop root";
        if (become_unprivileged()) {
            execve(copy.path.c_str(), argv.data(), envp.data());
            step = "execute the program unprivileged";
        }
        char why[512];
        const int length = std::snprintf(why, sizeof why, "the child could not %s (%s): %s", step,
                                         copy.path.c_str(), std::strerror(errno));
        if (length > 0 && write(report[1], why, std::min(static_cast<size_t>(length), sizeof why - 1)) < 0) {
            _exit(126);
        }
        _exit(127);
    }
    close(report[1]);
    std::string text;
    if (output.child_end >= 0) {
        close(out);  // so that the test's end sees the end of the output when the program's closes
        text = output.read_output(child);
    }
    const std::string why = read_all(report[0]);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    if (!why.empty()) {
        ADD_FAILURE() << why;
    }
    const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return Outcome{output.child_end >= 0 ? text : slurp(out), slurp(err), status};
}

// Standard output a pipe whose reader has gone before the run starts.
Output closed_pipe()
{
    int ends[2] = {-1, -1};
    EXPECT_EQ(pipe(ends), 0);
    close(ends[0]);
    return Output{ends[1], [](pid_t) { return std::string(); }};
}

TEST(LinuxConsole, NeedsNoPrivilegeForWhatTouchesNoPort)
{
    struct Case {
        std::vector<std::string> args;
        const char* depth_variable;
        std::string after_banner;
        int status;
    };
    const Case cases[] = {
        {{"fum"}, nullptr, "SILOSET-FUM -very funny.....\n", 0},
        {{"2", "/D3"}, nullptr, "Error. Invalid FIFO depth. Must be 1,4,8 or 14. Program aborted...\a\n", 1},
        {{"2"},
         "abc",
         "Error. Invalid SILOSET_DEPTH value in environment.\nMust be 1,4,8 or 14. Program aborted...\a\n",
         1},
        {{"/S", "-x"}, nullptr, "", 0},
        {{"9", "COM2"},
         nullptr,
         "COM9 is invalid. Must be 1,2,3 or 4.\a\nCOMCOM2 is invalid. Must be 1,2,3 or 4.\a\n",
         0},
        // bytes that are code page 437's box (here UTF-8's "Ⱥ") are echoed as they are
        {{"\xC8\xBA"}, nullptr, "COM\xC8\xBA is invalid. Must be 1,2,3 or 4.\a\n", 0},
    };
    for (const Case& c : cases) {
        const Outcome o = run_unprivileged(c.args, c.depth_variable);
        EXPECT_EQ(o.out, BANNER + c.after_banner) << c.args[0];
        EXPECT_EQ(o.err, "") << c.args[0];
        EXPECT_EQ(o.status, c.status) << c.args[0];
    }
}

TEST(LinuxConsole, HelpIsPlainAsciiWithLfLineEnds)
{
    const Outcome o = run_unprivileged({"-?"});
    EXPECT_EQ(o.status, 0);
    ASSERT_EQ(o.out.compare(0, BANNER.size(), BANNER), 0);
    const std::string help = o.out.substr(BANNER.size());
    EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 36);
    EXPECT_EQ(help.find('\r'), std::string::npos);
    for (unsigned char c : help) {
        EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << int(c);
    }
    EXPECT_EQ(help.substr(help.size() - 2), "\n\n");  // the last help row is empty
}

TEST(LinuxConsole, AClosedOutputPipeDoesNotStopTheRun)
{
    // far more output than the console's buffer holds, so it is written while the run goes on
    std::vector<std::string> args(3000, "x");
    Outcome o = run_unprivileged(args, nullptr, closed_pipe());
    EXPECT_EQ(o.status, 0) << "the run did not end normally";
    EXPECT_EQ(o.err, "");
    // the run reaches its last argument: a port, which stops it for want of privilege
    args.push_back("1");
    o = run_unprivileged(args, nullptr, closed_pipe());
    EXPECT_EQ(o.status, 2) << "the run did not reach COM1";
    EXPECT_EQ(o.err.rfind("siloset: cannot open /dev/mem", 0), 0u) << o.err;
}

TEST(LinuxConsole, OutputLongerThanTheConsoleBufferComesOutWhole)
{
    // lines of differing lengths that each name their argument, so that a byte lost,
    // doubled or left over where the 4096-byte buffer is written out shows
    for (const size_t count : {size_t{95}, size_t{100}, size_t{400}}) {
        std::vector<std::string> args;
        std::string expected = BANNER;
        for (size_t i = 0; i < count; ++i) {
            args.push_back("x" + std::to_string(i * 37));
            expected += "COM" + args.back() + " is invalid. Must be 1,2,3 or 4.\a\n";
        }
        const Outcome o = run_unprivileged(args);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        ASSERT_GT(expected.size(), 4096u);
        EXPECT_EQ(o.out.size(), expected.size()) << count << " arguments";
        EXPECT_TRUE(o.out == expected) << count << " arguments: the output differs";
    }
}

// The state letter of a process in /proc/PID/stat (R running, S sleeping, Z ended...), 0 when unknown.
char process_state(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() ? line[name_end + 2] : '\0';
}

// Everything the program writes to the other end of fd, read only once it has
// filled that end and sleeps waiting for room, or has ended: so that its writes
// first meet an output with no room left.
std::string read_when_full(int fd, pid_t pid)
{
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            break;
        }
        pollfd readable{fd, POLLIN, 0};
        if (process_state(pid) == 'S' && poll(&readable, 1, 0) == 1) {
            break;
        }
        usleep(1000);
    }
    return read_all(fd);  // a terminal's master reads EIO once the program's side is closed: the end
}

// Standard output that does not block, with no reader until it is full: a pipe,
// and a terminal in raw mode, which takes part of a write when it has room for part.
Output non_blocking_pipe()
{
    int ends[2] = {-1, -1};
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    const int reader = ends[0];
    return Output{ends[1], [reader](pid_t pid) { return read_when_full(reader, pid); }};
}

Output non_blocking_terminal()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(terminal, 0);
    termios raw{};
    EXPECT_EQ(tcgetattr(terminal, &raw), 0);
    cfmakeraw(&raw);
    EXPECT_EQ(tcsetattr(terminal, TCSANOW, &raw), 0);
    return Output{terminal, [master](pid_t pid) { return read_when_full(master, pid); }};
}

TEST(LinuxConsole, ANonBlockingOutputComesOutWholeToASlowReader)
{
    // far more than a pipe (64 KB) or a terminal holds before it is read
    std::vector<std::string> args;
    std::string expected = BANNER;
    for (size_t i = 0; i < 4000; ++i) {
        args.push_back("x" + std::to_string(i * 37));
        expected += "COM" + args.back() + " is invalid. Must be 1,2,3 or 4.\a\n";
    }
    const struct {
        const char* name;
        Output (*make)();
    } kinds[] = {{"pipe", non_blocking_pipe}, {"terminal", non_blocking_terminal}};
    for (const auto& kind : kinds) {
        const Outcome o = run_unprivileged(args, nullptr, kind.make());
        EXPECT_EQ(o.status, 0) << kind.name;
        EXPECT_EQ(o.err, "") << kind.name;
        EXPECT_EQ(o.out.size(), expected.size()) << kind.name;
        EXPECT_TRUE(o.out == expected) << kind.name << ": the output differs";
    }
}

// The packets on a packet socket, joined, until its other end closes; sizes gets each one's size.
std::string read_packets(int fd, std::vector<size_t>& sizes)
{
    std::string text;
    static char packet[1 << 16];
    for (ssize_t n; (n = recv(fd, packet, sizeof packet, 0)) > 0;) {
        sizes.push_back(static_cast<size_t>(n));
        text.append(packet, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

TEST(LinuxConsole, EveryWriteFitsAPipeWholeAndAShortOutputIsOne)
{
    // a packet socket keeps each write apart, so the reader sees where each began and ended;
    // a write of up to PIPE_BUF bytes reaches a pipe whole, never mixed with another writer's
    struct Case {
        std::vector<std::string> args;
        std::string expected;
        size_t writes;  // how many writes, or 0 for any number
    };
    Case long_output{{}, BANNER, 0};
    for (size_t i = 0; i < 400; ++i) {
        long_output.args.push_back("x" + std::to_string(i * 37));
        long_output.expected += "COM" + long_output.args.back() + " is invalid. Must be 1,2,3 or 4.\a\n";
    }
    const Case cases[] = {{{"fum"}, BANNER + "SILOSET-FUM -very funny.....\n", 1}, long_output};
    for (const Case& c : cases) {
        int ends[2] = {-1, -1};
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
        std::vector<size_t> sizes;
        const int reader = ends[0];
        const Output packets{ends[1], [reader, &sizes](pid_t) { return read_packets(reader, sizes); }};
        const Outcome o = run_unprivileged(c.args, nullptr, packets);
        EXPECT_EQ(o.status, 0);
        EXPECT_TRUE(o.out == c.expected) << c.args.size() << " arguments: the output differs";
        if (c.writes != 0) {
            EXPECT_EQ(sizes.size(), c.writes);
        }
        for (const size_t size : sizes) {
            EXPECT_LE(size, static_cast<size_t>(PIPE_BUF)) << c.args.size() << " arguments";
        }
    }
}

TEST(LinuxConsole, TheBoxInUtf8AndEveryOtherByteAsItIs)
{
    // in this process: its standard output a file for the while
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int file = temporary_file();
    dup2(file, STDOUT_FILENO);
    for (const char c : {'\xC9', 'x', '\xB0', '\xBA', '\0', '\n'}) {
        console_box(c);
    }
    console_flush();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(slurp(file), std::string("╔x\xB0║\0\n", 10));
}

TEST(LinuxConsole, ACommandLineLongerThanTheScannerHoldsIsRefused)
{
    // the name and 32766 arguments fit the scanner's 16-bit count; the 32767th is refused
    std::vector<std::string> args(32765, "/X");
    args.push_back("9");
    Outcome o = run_unprivileged(args);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, BANNER + "COM9 is invalid. Must be 1,2,3 or 4.\a\n");
    EXPECT_EQ(o.err, "");
    args.insert(args.begin(), "1");
    o = run_unprivileged(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");  // nothing done, nothing printed, no port touched
    EXPECT_EQ(o.err, "siloset: 32767 arguments are more than the 32766 it can take; nothing was done.\n");
}

TEST(LinuxAccess, HintFitsTheCause)
{
    struct Case {
        int error;
        bool root;
        const char* hint;
    };
    const Case cases[] = {
        {ENOENT, true, "there is no device file /dev/mem, and the kernel may be built without CONFIG_DEVMEM"},
        {ENOENT, false,
         "there is no device file /dev/mem, and the kernel may be built without CONFIG_DEVMEM"},
        {EACCES, false, "run siloset as root"},
        {EPERM, false, "run siloset as root"},
        {EPERM, true, "the kernel refuses it even to root, as it does in lockdown mode"},
        {ENXIO, true, "the kernel refuses it even to root"},
        {EACCES, true, "the kernel refuses it even to root"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(access_hint(c.error, c.root), c.hint) << c.error << (c.root ? " as root" : "");
    }
}

TEST(LinuxAccess, UnprivilegedRunStopsBeforeAnyRegister)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"2"}, std::vector<std::string>{"/S", "1", "2"}, {"/O", "4", "/D14"}}) {
        const Outcome o = run_unprivileged(args);
        EXPECT_EQ(o.status, 2) << args[0];
        EXPECT_EQ(o.out, BANNER) << args[0];  // no report line: nothing was probed
        // one line that names what failed, why, and what to do
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.err.back(), '\n');
        EXPECT_EQ(o.err.rfind("siloset: cannot open /dev/mem", 0), 0u) << o.err;
        const bool names_errno = o.err.find("Permission denied") != std::string::npos ||
                                 o.err.find("Operation not permitted") != std::string::npos ||
                                 o.err.find("No such file or directory") != std::string::npos;
        EXPECT_TRUE(names_errno) << o.err;
        EXPECT_TRUE(o.err.find("run siloset as root.\n") != std::string::npos ||
                    o.err.find("CONFIG_DEVMEM.\n") != std::string::npos)
            << o.err;
    }
}

TEST(LinuxAccess, PortAccessWithoutPermissionExitsBeforeTheInstruction)
{
    // a port instruction without ioperm would die of SIGSEGV; the layer must exit 2 first
    EXPECT_EXIT(
        {
            if (!become_unprivileged()) {
                _exit(99);
            }
            port_write(0x02FA, 0xC1);
            _exit(0);
        },
        ::testing::ExitedWithCode(2),
        "siloset: cannot get access to I/O port 0x2fa \\(ioperm\\): .*; run siloset as root\\.");
    EXPECT_EXIT(
        {
            if (!become_unprivileged()) {
                _exit(99);
            }
            (void)port_read(0x03FA);
            _exit(0);
        },
        ::testing::ExitedWithCode(2), "I/O port 0x3fa");
}

TEST(LinuxEnvironment, ANumberOnlyWhereTheVariableIsSet)
{
    const char* name = "SILOSET_TEST_NUMBER";
    long number = 8;
    ASSERT_EQ(unsetenv(name), 0);
    EXPECT_EQ(env_number(name, &number), 0);
    EXPECT_EQ(number, 8);  // left as it was: the caller's default stands
    struct Case {
        const char* value;
        long number;
    };
    for (const Case& c : {Case{"14", 14}, Case{"", 0}, Case{" -4x", -4}}) {
        ASSERT_EQ(setenv(name, c.value, 1), 0);
        number = 8;
        EXPECT_EQ(env_number(name, &number), 1) << '"' << c.value << '"';
        EXPECT_EQ(number, c.number) << '"' << c.value << '"';
    }
    ASSERT_EQ(unsetenv(name), 0);
}

TEST(LinuxBuild, ExecutableIsStatic)
{
    if (!SILOSET_STATIC) {
        GTEST_SKIP() << "sanitizer builds link dynamically";
    }
    std::ifstream file(SILOSET_BINARY, std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(image.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    ASSERT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0);
    EXPECT_EQ(header.e_machine, EM_X86_64);
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        ASSERT_LE(header.e_phoff + (i + 1) * sizeof segment, image.size());
        std::memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        EXPECT_NE(segment.p_type, static_cast<Elf64_Word>(PT_INTERP)) << "needs a dynamic loader";
        EXPECT_NE(segment.p_type, static_cast<Elf64_Word>(PT_DYNAMIC)) << "links shared libraries";
    }
}

}  // namespace
