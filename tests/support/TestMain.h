#pragma once

#include "app/Application.h"
#include "data/FbClient.h"

#include <QTest>

namespace testmain {

// Runs a QtTest object under the program's own application object, so that
// errors of commands travel as they do in the program. With the database, the
// client library is loaded once for the process and its engine stopped at the end.
template <class TestObject> int run(int argc, char** argv, bool database)
{
    tarvela::TApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (database)
        tarvela::FbClient::load();
    int rc = 0;
    {
        TestObject test;
        QTEST_SET_MAIN_SOURCE_PATH
        rc = QTest::qExec(&test, argc, argv);
    }
    if (database)
        tarvela::FbClient::get().shutdown();
    return rc;
}

} // namespace testmain

#define TARVELA_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        return testmain::run<TestObject>(argc, argv, false);                                                 \
    }

#define TARVELA_DB_TEST_MAIN(TestObject)                                                                     \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        return testmain::run<TestObject>(argc, argv, true);                                                  \
    }
