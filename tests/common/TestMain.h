#pragma once
// Test classes register themselves; one program per folder runs them all.
#include <QObject>
#include <functional>
#include <vector>

namespace zqtest {
using Factory = std::function<QObject*()>;
int RegisterTestClass(const char* Name, Factory F);
} // namespace zqtest

#define ZQ_TEST(Class)                                                                             \
    static const int Class##_registered =                                                          \
        zqtest::RegisterTestClass(#Class, [] { return static_cast<QObject*>(new Class); });
