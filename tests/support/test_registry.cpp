#include "test_registry.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace tovran::test {
namespace {

std::vector<RegisteredTest> &registeredTests() {
    static std::vector<RegisteredTest> tests;
    return tests;
}

int runTest(const RegisteredTest &test, int argc, char **argv) {
    test.initMain();
    // Built as QTest's own main macros build them, in the same order.
    std::optional<QApplication> widgets;
    std::optional<QCoreApplication> core;
    if (test.application == TestApplication::Widgets) {
        widgets.emplace(argc, argv);
        widgets->setAttribute(Qt::AA_Use96Dpi, true);
    } else if (test.application == TestApplication::Core) {
        core.emplace(argc, argv);
        core->setAttribute(Qt::AA_Use96Dpi, true);
    }
    const std::unique_ptr<QObject> object = test.make();
    QTest::setMainSourcePath(test.file);
    return QTest::qExec(object.get(), argc, argv);
}

} // namespace

void registerTest(const RegisteredTest &test) { registeredTests().push_back(test); }

} // namespace tovran::test

int main(int argc, char *argv[]) {
    using namespace tovran::test;
    if (argc >= 2) {
        for (const RegisteredTest &test : registeredTests()) {
            if (std::strcmp(test.name, argv[1]) != 0) continue;
            // The class's own arguments follow its name; QTest reads them as
            // if the program were the class's alone.
            argv[1] = argv[0];
            return runTest(test, argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "Usage: %s TEST [QTest options]\nTests in this program:\n", argv[0]);
    for (const RegisteredTest &test : registeredTests()) std::fprintf(stderr, "  %s\n", test.name);
    return 2;
}
