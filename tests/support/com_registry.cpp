/*
 * Gives a test a COM registry file of its own by pointing an environment variable at it, and runs
 * shell commands. Child processes inherit the variable; regsvr is also told the file by option.
 * The variable belongs to the whole process, so nested objects must end in reverse order.
 */
#include "tests/support/com_registry.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace dorn::test {

namespace {
// -1 stands for a failed start and for death by a signal.
int exitStatus(int raw) { return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }
}  // namespace

ScopedRegistry::ScopedRegistry() : file_(dir_ / "registry.ini") {
    if (const char* old = std::getenv("DORN_COM_REGISTRY")) saved_ = old;
    setenv("DORN_COM_REGISTRY", file_.c_str(), 1);
}

ScopedRegistry::~ScopedRegistry() {
    if (saved_) setenv("DORN_COM_REGISTRY", saved_->c_str(), 1);
    else unsetenv("DORN_COM_REGISTRY");
}

int ScopedRegistry::regsvr(const std::filesystem::path& library, const std::string& flags) const {
    const auto lib = library.has_parent_path() ? library : binDir() / library;
    // Appended one by one: GCC 12 warns falsely on a chain of literal + string.
    std::string cmd;
    for (const std::string& part : {std::string("'"), (binDir() / "regsvr").string(), std::string("' -s "), flags,
                                    std::string(" --registry '"), file_.string(), std::string("' '"), lib.string(),
                                    std::string("'")})
        cmd += part;
    return exitStatus(std::system(cmd.c_str()));
}

CommandResult runCommand(const std::string& command) {
    CommandResult r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the command to end, so the output is drained first.
    r.status = exitStatus(pclose(p));
    return r;
}

}  // namespace dorn::test
