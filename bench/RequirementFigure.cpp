// Figure 16: the requirement of a plan of ten versions of the 100,000-node
// device, as the requirement window computes it (the ten end compositions
// read, multiplied, summed and sorted, the table filled and painted), against
// the bare fetch loops of the same ten end compositions. Then a plan of 1,000
// lines opened from a CSV file, its requirement shown, against one second.
#include "BenchFigures.h"

#include "requirement/RequirementModels.h"
#include "requirement/RequirementUnit.h"

#include <QComboBox>
#include <QFile>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarvela::bench {

void figureRequirement(const Options& o)
{
    const Manifest m = Manifest::read(o.usage);
    const qint64 nodes = m.value(u"device_nodes"_s);
    QList<PlanLine> plan{{qint32(m.value(u"device"_s)), {}, {}, 5},
                         {qint32(m.value(u"variant"_s)), {}, {}, 3}};
    for (qint64 v = 1; v <= m.value(u"versions"_s); ++v)
        plan.append({qint32(m.value(u"version_%1"_s.arg(v))), {}, {}, v});
    progress(u"figure 16: requirement of a plan of %1 devices of %2 nodes against the bare fetch loops"_s
                 .arg(plan.size())
                 .arg(formatCount(nodes)));

    auto dm = std::make_unique<TMainDM>();
    connectIn(*dm, folderFor(o, u"requirement"_s, o.usage));
    TRequirementForm form(*dm->TarvelaDB, {});
    form.ModeCB->setCurrentIndex(0);
    form.show();

    dm->TarvelaTr->ensureStarted();
    std::vector<std::unique_ptr<BareLoop>> loops;
    for (const PlanLine& line : std::as_const(plan))
        loops.push_back(std::make_unique<BareLoop>(
            *dm->TarvelaDB, *dm->TarvelaTr, "select * from GetStructure_AsInDirect_TG(?, ?)",
            QVariantList{QVariant(qint64(line.id)), QVariant(u"T"_s)}));
    qint64 fetched = 0;
    const auto [computed, bare] = timePair(
        o.runs,
        [&] {
            return timed([&] {
                form.setPlan(plan);
                settle(form.RequirementSG);
            });
        },
        [&] {
            double seconds = 0;
            fetched = 0;
            for (const auto& loop : loops) {
                qint64 rows = 0;
                seconds += loop->time(&rows);
                fetched += rows;
            }
            return seconds;
        });
    if (form.Requirement->rowCount() < 2 || fetched < qint64(plan.size()))
        throw Error(
            u"The requirement has %1 rows from %2 fetched"_s.arg(form.Requirement->rowCount()).arg(fetched));
    addRow(160,
           {u"16 Requirement of a plan, table filled"_s,
            u"%1 devices, %2 rows read"_s.arg(plan.size()).arg(formatCount(fetched)), formatTime(computed),
            u"bare fetch loops of the end compositions"_s, formatTime(bare), computed / bare, u"<= 1.3"_s});
    g_verdicts.push_back({u"requirement-vs-fetch-loops"_s, computed / bare, 1.3, false, 160});

    // A plan of 1,000 lines opened from CSV, its requirement computed and shown.
    const QString file = QDir(o.work).filePath(u"plan-1000.csv"_s);
    {
        QFile csv(file);
        QByteArray text = "ID;Кол-во\r\n";
        for (int i = 0; i < 1000; ++i)
            text += QByteArray::number(1001 + i) + ';' + QByteArray::number(1 + i % 7) + "\r\n";
        if (!csv.open(QIODevice::WriteOnly) || csv.write(text) != text.size())
            throw Error(u"Cannot write %1"_s.arg(file));
    }
    std::vector<double> opens;
    for (int i = 0; i < o.runs; ++i)
        opens.push_back(timed([&] {
            form.openPlan(file);
            settle(form.RequirementSG);
        }));
    if (form.plan().size() != 1000)
        throw Error(u"The plan file opened with %1 lines"_s.arg(form.plan().size()));
    const double opened = median(opens);
    addRow(161, {u"16 A plan of 1,000 lines opened from CSV, requirement shown"_s, u"1,000 lines"_s,
                 formatTime(opened), u"one second"_s, u"1 s"_s, opened, u"<= 1"_s});
    g_verdicts.push_back({u"plan-1000-lines-open-seconds"_s, opened, 1.0, false, 161});
    form.hide();
}

} // namespace tarvela::bench
