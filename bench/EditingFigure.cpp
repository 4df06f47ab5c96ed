// Figure 10: a constituent added inside the 100,000-node device's breakdown and
// the change seen, as the administrator's command does it after its picker:
// the statement (made durable), the structure table's query run anew, which
// rebuilds the tree, and the new node selected, until the view has painted;
// against a plain rebuild of the same tree; then the same command with the
// change journal's triggers on against it with them off, in turn. The
// catalogue is a copy, so that the cached one stays as it was made.
#include "BenchFigures.h"

#include "browser/StructureTable.h"
#include "editing/CatalogueEditing.h"

#include <QFile>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvela::bench {

namespace {

qint64 journalRows(TMainDM& dm)
{
    return selectRows(*dm.TarvelaDB, dm.TarvelaTr->handle(), "select count(*) from TJOURNAL")
        .value(0)
        .value(0)
        .toLongLong();
}

} // namespace

void figureEditing(const Options& o)
{
    const Manifest large = Manifest::read(o.large);
    const qint32 device = qint32(large.value(u"device"_s));
    const qint64 nodes = large.value(u"device_nodes"_s);
    progress(u"figure 10: a constituent added in the tree of %1 nodes against a rebuild"_s.arg(
        formatCount(nodes)));

    const QString copy = QDir(o.work).filePath(u"editing.fdb"_s);
    QFile::remove(copy);
    if (!QFile::copy(o.large, copy))
        throw Error(u"Cannot copy %1 to %2"_s.arg(o.large, copy));

    // The browser's three views and the editing commands over one data module, logged in as the
    // administrator.
    auto dm = std::make_unique<TMainDM>();
    connectIn(*dm, folderFor(o, u"editing"_s, copy));
    auto window = std::make_unique<QWidget>();
    window->resize(648, 386);
    auto* layout = new QHBoxLayout(window.get());
    auto* box = new QGroupBox(u"Механизмы"_s);
    box->setFixedSize(297, 321);
    auto* tablePage = new QWidget;
    auto* treePage = new QWidget;
    auto* treeLayout = new QVBoxLayout(treePage);
    auto* detail = new QTableWidget(2, 4);
    layout->addWidget(box);
    layout->addWidget(tablePage);
    layout->addWidget(treePage);
    auto* list = new MechanismList(box, *dm, window.get());
    auto* table = new StructureTable(tablePage, *dm, window.get());
    auto* tree = new StructureTreePage(detail, *dm, window.get());
    treeLayout->addWidget(tree->StructureTV, 1);
    treeLayout->addWidget(detail);
    CatalogueEditing* editing = installCatalogueEditing(*dm, *list, *table, *tree);
    dm->MechanismT->open();
    dm->setCatalogueEditable(true);
    dm->MechanismT->setFilter(u"(ID = %1)"_s.arg(device));
    window->show();
    table->Start();
    setDefaultTreeOptions(*tree);
    tree->RebuildStructureTree();
    settle(tree->StructureTV);

    // A part of the module's second assembly goes into its first one.
    auto firstConstituents = [&](qint32 whole, int count) {
        QList<qint32> ids;
        for (const QVariantList& row :
             selectRows(*dm->TarvelaDB, dm->TarvelaTr->handle(),
                        "select first (?) CONSTITUENT_ID from TCOMPOSITION where MECHANISM_ID = ? order by 1",
                        {count, whole}))
            ids.append(qint32(row.value(0).toLongLong()));
        if (ids.size() < count)
            throw Error(u"Mechanism %1 has fewer than %2 constituents"_s.arg(whole).arg(count));
        return ids;
    };
    const qint32 module = firstConstituents(device, 1).first();
    const QList<qint32> assemblies = firstConstituents(module, 2);
    const qint32 part = firstConstituents(assemblies[1], 1).first();

    auto add = [&] {
        const double seconds = timed([&] {
            editing->editor.addConstituent(assemblies[0], part, 1);
            editing->showChange({std::nullopt, -1, {device, module, assemblies[0], part}});
            settle(tree->StructureTV);
        });
        const QModelIndex current = tree->StructureTV->currentIndex();
        const TData* node = tree->model->record(current);
        const TData* parent = tree->model->record(current.parent());
        if (!node || node->ID != part || !parent || parent->ID != assemblies[0])
            throw Error(u"The tree does not show the constituent added"_s);
        // The catalogue as it was, for the next run; the rebuild of that run shows it.
        editing->editor.removeConstituent(assemblies[0], part);
        return seconds;
    };
    auto rebuild = [&] {
        return timed([&] {
            tree->RebuildStructureTree();
            settle(tree->StructureTV);
        });
    };
    const auto [added, rebuilt] = timePair(o.runs, add, rebuild);
    if (tree->model->tree().size() != nodes + 1)
        throw Error(u"The tree has %1 nodes, not %2"_s.arg(tree->model->tree().size()).arg(nodes + 1));
    const double ratio = added / rebuilt;
    addRow(100, {u"10 Constituent added, table and tree shown again"_s, formatCount(nodes) + u" nodes"_s,
                 formatTime(added), u"RebuildStructureTree of the same tree"_s, formatTime(rebuilt), ratio,
                 u"<= 1.2"_s});
    g_verdicts.push_back({u"add-constituent-vs-rebuild"_s, ratio, 1.2, false, 100});

    // The same with the change journal's triggers on and off in turn (switched between the runs
    // by the owner's right, as the generator writes its rows): what the journal costs the command.
    const auto journal = [&](bool on) {
        for (const char* trigger : {"TMECHANISM_JOURNAL", "TCOMPOSITION_JOURNAL"})
            executeStatement(*dm->TarvelaDB, dm->TarvelaTr->handle(),
                             QByteArray("alter trigger ") + trigger + (on ? " active" : " inactive"));
        dm->TarvelaTr->commitRetaining();
    };
    const qint64 journaledBefore = journalRows(*dm);
    const auto [journaled, unjournaled] = timePair(
        o.runs,
        [&] {
            journal(true);
            return add();
        },
        [&] {
            journal(false);
            return add();
        });
    journal(true);
    // Each run with the triggers on journals its row and its removal, and only those.
    if (journalRows(*dm) != journaledBefore + 2 * (o.runs + 1))
        throw Error(u"The journal holds %1 rows more, not %2"_s.arg(journalRows(*dm) - journaledBefore)
                        .arg(2 * (o.runs + 1)));
    const double journalRatio = journaled / unjournaled;
    addRow(101, {u"10 The same with the journal's triggers on"_s, formatCount(nodes) + u" nodes"_s,
                 formatTime(journaled), u"the triggers off, in turn"_s, formatTime(unjournaled), journalRatio,
                 u"<= 1.1"_s});
    g_verdicts.push_back({u"add-constituent-journal-on-vs-off"_s, journalRatio, 1.1, false, 101});

    window.reset();
    dm.reset();
    QFile::remove(copy);
}

} // namespace tarvela::bench
