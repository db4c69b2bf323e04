/*
 * Runs the comsh and regsvr programs as child processes and compares what comsh prints with the
 * exact text expected. The helper registers the test library in a registry file of the test's own,
 * writes the script beside it, and collects standard output and exit status through a pipe. The
 * tests then cover calls and literals, events, failures, echoing and standard input.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/test_paths.h"

namespace {

// A status of -1 means that no exit code was obtained: the pipe could not be opened, or the shell
// did not exit normally.
struct ShellRun {
    std::string out;
    int status = -1;
};

// Runs comsh on a script with its own registry holding the test library.
ShellRun comsh(const dorn::test::TempDir& dir, const std::string& script, const std::string& flags = "") {
    auto bin = dorn::test::binDir();
    std::string reg = (dir / "registry.ini").string();
    dorn::test::writeFile(dir / "script.txt", script);
    // Registration has to finish before comsh starts, since comsh looks classes up in the same
    // file, which it is given through DORN_COM_REGISTRY.
    std::string setup = (bin / "regsvr").string() + " -s --registry " + reg + " " + DORN_COM_TESTLIB;
    EXPECT_EQ(std::system(setup.c_str()), 0);
    // Standard error is thrown away, so the expected texts match standard output alone.
    std::string cmd = "DORN_COM_REGISTRY=" + reg + " " + (bin / "comsh").string() + " " + flags + " " +
                      (dir / "script.txt").string() + " 2>/dev/null";
    ShellRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(Comsh, CallsByNameWithLiteralsArraysAndOutVariables) {
    dorn::test::TempDir dir;
    // A call prints its result first and then one line for each variable passed with &.
    // Split(7.25, &whole, &frac) gives EMPTY, whole = I4 7 and frac = R8 0.25. Assigning a literal
    // or setting a property prints nothing, but assigning a call's result does, which is why BOOL
    // False appears twice.
    ShellRun r = comsh(dir, R"(# members by name in any case, by dispatch id, and properties
obj = create dorn.testobject
obj.Add(2, 40)
OBJ.CONCAT("a", "b\"c")
obj.#1(-3, 4)
obj.Sum([1, 2.5, "3"])
obj.Sum(R8[1, 2]@5)
obj.Split(7.25, &whole, &frac)
print whole
obj.Name = "地図"
obj.name
obj.Item(1) = 2.5
obj.Item(1)
arr = [0.0, 0.0, 0.0]@1
obj.FillFirst(&arr, 2)
obj.Fill(&made, 3)
ok = obj.IsPositive(-1)
print ok
obj.Echo(DATE("2024/01/02 03:04:05"))
obj.Echo(CY(1.5))
obj.Echo(I2(3))
obj.Echo([1, "a", true])
obj.Echo(obj)
obj.Scale(2)
dual = create {5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0002}
dual.SetLevel = 4
dual.GetValue
dual.OpenFile("/no/such/file")
)");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, R"(I4 42
BSTR "ab\"c"
I4 1
R8 6.5
R8 3
EMPTY
whole = I4 7
frac = R8 0.25
I4 7
BSTR "地図"
R8 2.5
I4 2
arr = R8[1..3] {0, 1.5, 0}
BOOL True
made = I4[0..2] {0, 1, 2}
BOOL False
BOOL False
DATE 2024/01/02 03:04:05
CY 1.5
I2 3
VARIANT[0..2] {I4 1, BSTR "a", BOOL True}
DISPATCH Object
R8 20
I4 40
S_FALSE EMPTY
)");
}

TEST(Comsh, EventsPrintAsTheyAreRaised) {
    dorn::test::TempDir dir;
    ShellRun r = comsh(dir, "obj = create Dorn.TestObject\nsink obj\nobj.Fire(3)\nunsink obj\nobj.Fire(4)\n");
    // The three event lines come before Fire's own EMPTY because the sink prints while the call is
    // still running. After unsink the second Fire leaves just its EMPTY.
    EXPECT_EQ(r.out, "event OnTick(I4 3)\nevent OnDone(BSTR \"done\")\nevent OnAsk(EMPTY)\nEMPTY\nEMPTY\n");
}

TEST(Comsh, FailedCallsPrintTheirHresultAndTheScriptGoesOn) {
    dorn::test::TempDir dir;
    ShellRun r = comsh(dir, R"(bad = create No.Such.Class
obj = create Dorn.TestObject
obj.NoSuch(1)
obj.Add(1)
obj.Add(1, "x")
obj.Add(3000000000, 1)
obj.#99()
obj.Secret = 21
obj.Secret
obj.SecretTimesTwo = 1
obj.Item(7)
d = create {5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0002}
d.Fail()
print [1, 2
obj.SecretTimesTwo
)");
    EXPECT_EQ(r.status, 1);  // one syntax error
    EXPECT_EQ(r.out, R"(error 0x80040154 REGDB_E_CLASSNOTREG
error 0x80020006 DISP_E_UNKNOWNNAME
error 0x8002000E DISP_E_BADPARAMCOUNT
error 0x80020005 DISP_E_TYPEMISMATCH
error 0x8002000A DISP_E_OVERFLOW
error 0x80020003 DISP_E_MEMBERNOTFOUND
error 0x80020003 DISP_E_MEMBERNOTFOUND
error 0x80020003 DISP_E_MEMBERNOTFOUND
error 0x8002000B DISP_E_BADINDEX
error 0x80004005 E_FAIL
syntax error (line 14): expected ']'
I4 42
)");
}

TEST(Comsh, EchoesStatementsAndReadsStandardInput) {
    dorn::test::TempDir dir;
    ShellRun r = comsh(dir, "x = 5\nprint x\n", "-e");
    EXPECT_EQ(r.out, "> x = 5\n> print x\nI4 5\n");
    auto bin = dorn::test::binDir();
    // The shell's printf turns the \n into a line end. With no script path given, comsh reads the
    // statement from the pipe.
    std::string cmd = "printf 'print \"in\"\\n' | " + (bin / "comsh").string() + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    char buf[64] = {};
    // fread keeps reading until the buffer is full or the pipe ends, so one call is enough for
    // this short output.
    size_t n = fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    EXPECT_EQ(std::string(buf, n), "BSTR \"in\"\n");
}

}  // namespace
