// tarvela-peer-probe --database FILE --device ID [--no-build]
//
// The memory probe of the Qt SQL peer (QtSqlPeer.h), the twin of
// tarvela-rebuild-probe: a whole process that opens the peer's connection,
// builds the tree of one mechanism as a QStandardItemModel, shows it expanded
// and painted, and nothing else. With --no-build it does all of that except
// the build (the memory baseline). Prints "nodes=N peak_kib=K".
#include "BenchSupport.h"
#include "QtSqlPeer.h"

#include "core/Error.h"
#include "data/FbClient.h"

#include <QApplication>

#include <cstdio>

using namespace tarvela;
using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString database = args.value(args.indexOf(u"--database"_s) + 1);
    bool ok = false;
    const qint32 device = args.value(args.indexOf(u"--device"_s) + 1).toInt(&ok);
    if (!ok || !args.contains(u"--database"_s)) {
        std::fprintf(stderr, "usage: tarvela-peer-probe --database FILE --device ID [--no-build]\n");
        return 2;
    }
    try {
        bench::QtSqlPeer peer(database);
        bench::PeerTree tree;
        if (!args.contains(u"--no-build"_s))
            tree.build(
                peer,
                u"select ID, %1, %2, QUANTITY, PARENT_ID from GetStructure_AsFull_MTA(?, 1, 'T', 'T')"_s.arg(
                    bench::QtSqlPeer::text(u"CLASS"_s, 20), bench::QtSqlPeer::text(u"NAME"_s, 80)),
                device);
        bench::settle(tree.view());
        std::printf("nodes=%d peak_kib=%ld\n", tree.nodes(), bench::peakResidentKiB());
        std::fflush(stdout);
    } catch (const Error& e) {
        std::fprintf(stderr, "tarvela-peer-probe: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
