// The main of every test executable: runs the one registered test class its first argument names.
#include "common/TestMain.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

std::map<std::string, TestClassRun> &testClasses()
{
    // Filled by the test files' static initialisers, which may run before any of this file's.
    static std::map<std::string, TestClassRun> classes;
    return classes;
}

std::string testNameOf(const char *sourceFile)
{
    std::string name = sourceFile;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool registerTestClass(const char *sourceFile, TestClassRun run)
{
    const auto [entry, added] = testClasses().emplace(testNameOf(sourceFile), run);
    if (!added) {
        std::fprintf(stderr, "two test classes named %s in one executable\n", entry->first.c_str());
        std::abort();
    }
    return true;
}

int main(int argc, char *argv[])
{
    const auto &classes = testClasses();
    if (argc > 1) {
        if (const auto found = classes.find(argv[1]); found != classes.end()) {
            // QtTest reads the rest as its own options.
            argv[1] = argv[0];
            return found->second(argc - 1, argv + 1);
        }
    }
    if (classes.size() == 1 && (argc < 2 || argv[1][0] == '-'))
        return classes.begin()->second(argc, argv);
    std::fprintf(stderr, "usage: %s <test> [QtTest options]\ntests:", argc > 0 ? argv[0] : "tests");
    for (const auto &[name, run] : classes)
        std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}
