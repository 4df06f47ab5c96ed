// tarvela-createdb PATH FILE...
// Creates a catalogue database at PATH (a local file for the embedded engine,
// or host:path on a server) from SQL script files. The user name and password
// come from the client library's own ISC_USER and ISC_PASSWORD variables;
// without them the owner is SYSDBA, which the embedded engine does not check.
#include "core/Error.h"
#include "data/DatabaseCreator.h"
#include "data/FbClient.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tarvela-createdb PATH FILE...\n");
        return 2;
    }
    const QString user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    const QString password = qEnvironmentVariable("ISC_PASSWORD");
    try {
        tarvela::FbClient::load();
        tarvela::createDatabase(args[0], user, password, args.mid(1));
    } catch (const tarvela::Error& e) {
        std::fprintf(stderr, "tarvela-createdb: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    tarvela::FbClient::get().shutdown();
    return 0;
}
