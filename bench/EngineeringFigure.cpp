// Figure 20: the engineering changes. The part of the usage catalogue that is
// used in 100,000 places replaced by a free part in every composition that
// holds it, as "Заменить в составах..." carries out its plan (one durable
// change, the catalogue's triggers on), against isql-fb running the one
// UPDATE that does the same. And the kit of the smaller wide catalogue (10,000
// direct constituents) copied with its composition, as "Создать копию..."
// does, against isql-fb running the INSERT ... SELECT that does the same. The
// catalogues are copies; after each run the change is taken back (not timed).
#include "BenchFigures.h"

#include "editing/CatalogueEditor.h"
#include "engineering/EngineeringChange.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace tarvela::bench {

namespace {

// A copy of a catalogue with the program's data module over it, logged in as
// the administrator; isql-fb runs a script on the copy while the module lets go.
struct Workbench
{
    Workbench(const Options& o, const QString& catalogue, const QString& name)
        : copy(QDir(o.work).filePath(name + u".fdb"_s)), script(QDir(o.work).filePath(name + u".sql"_s)),
          isql(o.isql)
    {
        QFile::remove(copy);
        if (!QFile::copy(catalogue, copy))
            throw Error(u"Cannot copy %1 to %2"_s.arg(catalogue, copy));
        folder = folderFor(o, name, copy);
        dm = std::make_unique<TMainDM>();
        connectIn(*dm, folder);
        dm->setCatalogueEditable(true);
        dm->TarvelaTr->ensureStarted();
    }
    ~Workbench()
    {
        dm.reset();
        QFile::remove(copy);
        QFile::remove(script);
    }

    void execute(const QByteArray& sql, const QVariantList& parameters = {})
    {
        Transaction& tr = *dm->TarvelaTr;
        tr.ensureStarted();
        tr.makeDurable([&] { executeStatement(*dm->TarvelaDB, tr.handle(), sql, parameters); });
    }
    qint64 count(const QByteArray& sql, const QVariantList& parameters)
    {
        dm->TarvelaTr->ensureStarted();
        return selectRows(*dm->TarvelaDB, dm->TarvelaTr->handle(), sql, parameters)
            .value(0)
            .value(0)
            .toLongLong();
    }
    // Runs statements in isql-fb, committed; returns its seconds.
    double runIsql(const QByteArray& statements)
    {
        QFile f(script);
        const QByteArray text = "set autoddl off;\n" + statements + "\ncommit;\n";
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
            throw Error(u"Cannot write %1"_s.arg(script));
        f.close();
        dm->TarvelaDB->disconnect();
        const ProcessRun run = runProcess(isql, {u"-q"_s, u"-user"_s, u"SYSDBA"_s, u"-i"_s, script, copy},
                                          folder, u"/dev/null"_s);
        if (run.exitCode != 0)
            throw Error(u"%1 failed on %2"_s.arg(isql, script));
        connectIn(*dm, folder);
        return run.seconds;
    }

    QString copy, script, isql, folder;
    std::unique_ptr<TMainDM> dm;
};

void figureReplacement(const Options& o)
{
    const Manifest m = Manifest::read(o.usage);
    const qint32 part = qint32(m.value(u"used"_s));
    const qint64 places = m.value(u"used_places"_s);
    Workbench w(o, o.usage, u"engineering-replace"_s);
    CatalogueEditor editor(*w.dm);
    // The replacement: a new part of the same class, which no composition holds.
    const qint32 replacement = editor.nextFreeId();
    w.execute("insert into TMECHANISM (ID, CLASS, NAME) select ?, CLASS, NAME from TMECHANISM where ID = ?",
              {replacement, part});
    const qint64 rows = w.count("select count(*) from TCOMPOSITION where CONSTITUENT_ID = ?", {part});
    progress(
        u"figure 20: a part in %1 places (%2 composition rows) replaced, against one UPDATE in isql-fb"_s.arg(
            formatCount(places), formatCount(rows)));

    const auto back = [&] {
        w.execute("update TCOMPOSITION set CONSTITUENT_ID = ? where CONSTITUENT_ID = ?", {part, replacement});
        if (w.count("select count(*) from TCOMPOSITION where CONSTITUENT_ID = ?", {part}) != rows)
            throw Error(u"The part is not back in its %1 compositions"_s.arg(rows));
    };
    const auto ours = [&] {
        ReplacementPlan plan;
        plan.part = {part, {}, {}};
        plan.uses = readUses(editor, part);
        setReplacement(editor, plan, {replacement, {}, {}});
        const double seconds = timed([&] { applyReplacement(editor, plan); });
        if (w.count("select count(*) from TCOMPOSITION where CONSTITUENT_ID = ?", {replacement}) != rows)
            throw Error(u"The replacement is not in all %1 compositions"_s.arg(rows));
        back();
        return seconds;
    };
    const auto isql = [&] {
        const double seconds =
            w.runIsql("update TCOMPOSITION set CONSTITUENT_ID = " + QByteArray::number(replacement) +
                      " where CONSTITUENT_ID = " + QByteArray::number(part) + ";");
        back();
        return seconds;
    };
    const auto [replaced, updated] = timePair(std::min(o.runs, 5), ours, isql);
    addRow(200,
           {u"20 Part replaced in every composition"_s, formatCount(rows) + u" rows"_s, formatTime(replaced),
            u"isql-fb running one UPDATE"_s, formatTime(updated), replaced / updated, u"<= 1.5"_s});
    g_verdicts.push_back({u"replace-in-compositions-vs-isql"_s, replaced / updated, 1.5, false, 200});
}

void figureCopy(const Options& o)
{
    const Manifest m = Manifest::read(o.wideSmall);
    const qint32 kit = qint32(m.value(u"kit"_s));
    Workbench w(o, o.wideSmall, u"engineering-copy"_s);
    CatalogueEditor editor(*w.dm);
    const qint64 rows = w.count("select count(*) from TCOMPOSITION where MECHANISM_ID = ?", {kit});
    progress(
        u"figure 20: a mechanism of %1 direct constituents copied, against INSERT ... SELECT in isql-fb"_s
            .arg(formatCount(rows)));
    const qint32 id = editor.nextFreeId();
    const QString className = selectRows(*w.dm->TarvelaDB, w.dm->TarvelaTr->handle(),
                                         "select CLASS from TMECHANISM where ID = ?", {kit})
                                  .value(0)
                                  .value(0)
                                  .toString()
                                  .trimmed();

    const auto back = [&] {
        if (w.count("select count(*) from TCOMPOSITION where MECHANISM_ID = ?", {id}) != rows)
            throw Error(u"The copy does not have the %1 rows of its original"_s.arg(rows));
        w.execute("delete from TMECHANISM where ID = ?", {id});
    };
    const auto ours = [&] {
        const double seconds = timed([&] {
            copyMechanism(editor, {kit, className, u"Комплект"_s}, id, copyName(u"Комплект"_s));
        });
        back();
        return seconds;
    };
    const auto isql = [&] {
        const QByteArray ids = QByteArray::number(id);
        const QByteArray from = QByteArray::number(kit);
        const double seconds =
            w.runIsql("insert into TMECHANISM (ID, CLASS, NAME) select " + ids +
                      ", CLASS, NAME from TMECHANISM where ID = " + from +
                      ";\ninsert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) select " + ids +
                      ", CONSTITUENT_ID, QUANTITY from TCOMPOSITION where MECHANISM_ID = " + from + ";");
        back();
        return seconds;
    };
    const auto [copied, inserted] = timePair(std::min(o.runs, 5), ours, isql);
    addRow(201,
           {u"20 Mechanism copied with its composition"_s, formatCount(rows) + u" rows"_s, formatTime(copied),
            u"isql-fb running INSERT ... SELECT"_s, formatTime(inserted), copied / inserted, u"<= 1.5"_s});
    g_verdicts.push_back({u"copy-mechanism-vs-isql"_s, copied / inserted, 1.5, false, 201});
}

} // namespace

void figureEngineering(const Options& o)
{
    if (!o.usage.isEmpty())
        figureReplacement(o);
    figureCopy(o);
}

} // namespace tarvela::bench
