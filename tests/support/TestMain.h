#pragma once

#include "data/FbClient.h"

#include <QApplication>
#include <QTest>

// A QtTest main for tests that use the database: the client library is loaded
// once for the process and its engine stopped at the end.
#define TARVELA_DB_TEST_MAIN(TestObject)                                                                      \
    int main(int argc, char** argv)                                                                           \
    {                                                                                                         \
        QApplication app(argc, argv);                                                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                              \
        tarvela::FbClient::load();                                                                            \
        int rc = 0;                                                                                           \
        {                                                                                                     \
            TestObject test;                                                                                  \
            QTEST_SET_MAIN_SOURCE_PATH                                                                        \
            rc = QTest::qExec(&test, argc, argv);                                                             \
        }                                                                                                     \
        tarvela::FbClient::get().shutdown();                                                                  \
        return rc;                                                                                            \
    }
