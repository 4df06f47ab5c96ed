// tarvela-rebuild-probe --device ID [--no-rebuild]
//
// A whole process that rebuilds the structure tree of one mechanism once and
// nothing else: the data module on the database.ini of the working folder,
// the mechanism table opened and limited to that mechanism, the tree page
// shown with the default options (name and quantity, down to materials,
// absolute quantities), one RebuildStructureTree, the tree painted. With
// --no-rebuild it does all of that except the rebuild (the memory baseline).
// Prints "nodes=N peak_kib=K" on standard output.
#include "BenchSupport.h"
#include "TreeSetup.h"

#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/Error.h"
#include "data/DataUnit.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace tarvela;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const qsizetype at = args.indexOf(QStringLiteral("--device"));
    bool ok = false;
    const qint32 device = at >= 0 ? args.value(at + 1).toInt(&ok) : 0;
    if (!ok) {
        std::fprintf(stderr, "usage: tarvela-rebuild-probe --device ID [--no-rebuild]\n");
        return 2;
    }
    const bool rebuild = !args.contains(QStringLiteral("--no-rebuild"));
    int nodes = 0;
    try {
        bench::TreeSetup setup(QDir::currentPath());
        setup.select(device);
        if (rebuild)
            setup.rebuild();
        nodes = setup.page->model->tree().size();
        std::printf("nodes=%d peak_kib=%ld\n", nodes, bench::peakResidentKiB());
        std::fflush(stdout);
    } catch (const Error& e) {
        std::fprintf(stderr, "tarvela-rebuild-probe: %s\n", e.message().toLocal8Bit().constData());
        FbClient::shutdownIfLoaded();
        return 1;
    }
    FbClient::shutdownIfLoaded();
    return 0;
}
