#pragma once

// Several test classes share one program, one per area: each class registers
// itself under its source's name, and the program's first argument chooses
// the one to run, in a process of its own as a single-test program would.

#include <QObject>
#include <QTest>

#include <memory>

namespace tovran::test {

// What the class's program would have built before running it.
enum class TestApplication { Widgets, Core, None };

struct RegisteredTest {
    const char *name;
    const char *file;
    TestApplication application;
    void (*initMain)();
    std::unique_ptr<QObject> (*make)();
};

void registerTest(const RegisteredTest &test);

template <typename TestObject>
struct TestRegistration {
    TestRegistration(const char *name, const char *file, TestApplication application) {
        registerTest({name, file, application, &QTest::Internal::callInitMain<TestObject>,
                      []() -> std::unique_ptr<QObject> { return std::make_unique<TestObject>(); }});
    }
};

} // namespace tovran::test

// Each test source ends with one of QTest's main macros; in an area program
// they register the class instead of defining main. TOVRAN_TEST_NAME is set
// around each source by the program's generated unit.
#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN
#define TOVRAN_REGISTER_TEST(TestObject, application)                                                      \
    static const ::tovran::test::TestRegistration<TestObject> tovranTestRegistration(                       \
        TOVRAN_TEST_NAME, __FILE__, ::tovran::test::TestApplication::application);
#define QTEST_MAIN(TestObject) TOVRAN_REGISTER_TEST(TestObject, Widgets)
#define QTEST_GUILESS_MAIN(TestObject) TOVRAN_REGISTER_TEST(TestObject, Core)
#define QTEST_APPLESS_MAIN(TestObject) TOVRAN_REGISTER_TEST(TestObject, None)
