// tarvela-generate --out FILE [--mechanisms N] [--device NODES [--variant] [--versions N]] [--chain D[,D...]]
//                  [--wide ROWS]
//                  [--used PLACES] [--sql DIR]
//
// Makes a catalogue database for the benchmarks: the project's schema and
// procedures and the demo catalogue (identifiers 101 to 521, the first screen
// of the list), then generated mechanisms from identifier 1001 on:
//
//   --mechanisms N  the catalogue holds N mechanisms in all (at least what the
//                   compositions below need); those not used by a composition
//                   are filler with a realistic mix of classes and names.
//   --device NODES  a device whose full breakdown down to materials has
//                   exactly NODES rows: modules, assemblies, parts, and
//                   materials shared from a pool (so the tree repeats them).
//   --chain DEPTH   a device whose breakdown is one chain DEPTH levels deep;
//                   several depths, comma-separated, make one chain each.
//   --wide ROWS     a kit of ROWS direct constituents (parts), and a device
//                   of three levels over the same parts whose full breakdown
//                   has ROWS rows: the sizes for timing each procedure.
//   --variant       with --device: a second version of that device, one node
//                   more: a module in more pieces, a module replaced by a copy
//                   with one assembly in more pieces, and a part added.
//   --versions N    with --device: N further versions of it made as --variant
//                   makes its one, each with a copy of its own of the module
//                   replaced ("version_1" … in the manifest).
//   --used PLACES   a part whose where-used tree has exactly PLACES rows: it
//                   is in assemblies, each in a module, each module in two
//                   devices.
//
// Beside the catalogue's own procedures the database holds the baseline tree
// procedure of bench/BaselineTree.sql, which the benchmarks time against.
// The database is written under FILE.partial and renamed when complete, with
// FILE.manifest naming the special mechanisms. Everything is deterministic:
// the same arguments make the same catalogue.
#include "BenchSupport.h"

#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/DatabaseCreator.h"
#include "data/FbClient.h"
#include "data/Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

using namespace tarvela;
using tarvela::bench::Manifest;

namespace {

enum Class
{
    Device,
    Module,
    Assembly,
    Part,
    Material
};

const std::array<QByteArray, 5>& classWords()
{
    static const std::array<QByteArray, 5> words = {cp1251::encode(u"Прибор"), cp1251::encode(u"Модуль"),
                                                    cp1251::encode(u"Узел"), cp1251::encode(u"Деталь"),
                                                    cp1251::encode(u"Материал")};
    return words;
}

// Names in the style of a Russian parts list: a kind, a designation, a standard.
class Names
{
public:
    explicit Names(std::uint32_t seed) : m_rng(seed) {}

    QByteArray make(Class cls, qint32 id)
    {
        QString name;
        switch (cls) {
        case Device: {
            static const char16_t* const kinds[] = {u"Осциллограф цифровой С1-",
                                                    u"Генератор сигналов Г3-",
                                                    u"Частотомер электронно-счётный Ч3-",
                                                    u"Вольтметр универсальный В7-",
                                                    u"Источник питания Б5-",
                                                    u"Измеритель иммитанса Е7-",
                                                    u"Анализатор спектра С4-",
                                                    u"Калибратор напряжения П3-"};
            name = QString::fromUtf16(pick(kinds)) + QString::number(10 + id % 990);
            break;
        }
        case Module: {
            static const char16_t* const kinds[] = {
                u"Модуль питания",   u"Модуль АЦП",        u"Модуль управления",  u"Модуль индикации",
                u"Модуль усилителя", u"Модуль интерфейса", u"Модуль синтезатора", u"Модуль коммутации"};
            name = QString::fromUtf16(pick(kinds)) + designation(u"ЕИУС.468", id);
            break;
        }
        case Assembly: {
            static const char16_t* const kinds[] = {
                u"Плата усилителя", u"Корпус в сборе",   u"Панель передняя", u"Блок реле", u"Трансформатор",
                u"Жгут межблочный", u"Радиатор в сборе", u"Аттенюатор",      u"Катушка"};
            name = QString::fromUtf16(pick(kinds)) + designation(u"ЕИУС.305", id);
            break;
        }
        case Part: {
            const int m = 2 + int(m_rng() % 7);
            switch (m_rng() % 8) {
            case 0:
                name = QStringLiteral("Винт М%1х%2 ГОСТ 17473-80").arg(m).arg(4 + 2 * int(m_rng() % 15));
                break;
            case 1:
                name = QStringLiteral("Гайка М%1 ГОСТ 5915-70").arg(m);
                break;
            case 2:
                name = QStringLiteral("Шайба %1 ГОСТ 11371-78").arg(m);
                break;
            case 3:
                name = QStringLiteral("Резистор С2-33Н-0,25-%1 кОм ±5%").arg(1 + m_rng() % 910);
                break;
            case 4:
                name = QStringLiteral("Конденсатор К10-17б %1 пФ").arg(10 * (1 + m_rng() % 470));
                break;
            case 5:
                name = QStringLiteral("Втулка") + designation(u"ЕИУС.713", id);
                break;
            case 6:
                name = QStringLiteral("Кронштейн") + designation(u"ЕИУС.741", id);
                break;
            default:
                name = QStringLiteral("Ось") + designation(u"ЕИУС.715", id);
                break;
            }
            break;
        }
        case Material: {
            static const char16_t* const kinds[] = {
                u"Сталь 45 ГОСТ 1050-88 пруток ",   u"Латунь ЛС59-1 лист ",
                u"Припой ПОС-61 проволока ",        u"Провод МГТФ сечение 0,",
                u"Стеклотекстолит СТЭФ-1 толщина ", u"Фторопласт-4 лист ",
                u"Трубка термоусадочная ТУТ ",      u"Лента изоляционная ПВХ ширина "};
            name = QString::fromUtf16(pick(kinds)) + QString::number(1 + id % 97);
            break;
        }
        }
        return cp1251::encode(name);
    }

private:
    template <std::size_t N> const char16_t* pick(const char16_t* const (&items)[N])
    {
        return items[m_rng() % N];
    }
    // " ЕИУС.468123.045": a design document number made from the identifier.
    static QString designation(const char16_t* prefix, qint32 id)
    {
        return u' ' + QString::fromUtf16(prefix) +
               QStringLiteral("%1.%2")
                   .arg(100 + id / 1000 % 900, 3, 10, QLatin1Char('0'))
                   .arg(id % 1000, 3, 10, QLatin1Char('0'));
    }

    std::mt19937 m_rng;
};

struct Mechanism
{
    qint32 id;
    Class cls;
};

struct Composition
{
    qint32 whole;
    qint32 constituent;
    qint32 quantity;
};

// The mechanisms and composition rows of the special structures.
struct Plan
{
    std::vector<Mechanism> mechanisms;
    std::vector<Composition> compositions;
    qint32 nextId = 0;
    std::mt19937 rng{20240613};

    qint32 add(Class cls)
    {
        mechanisms.push_back({nextId, cls});
        return nextId++;
    }
    void link(qint32 whole, qint32 constituent, int maxQuantity)
    {
        compositions.push_back({whole, constituent, qint32(1 + rng() % std::uint32_t(maxQuantity))});
    }
};

// Ten modules (two of each) of ten assemblies (four of each) under a device;
// fill() puts the constituents into assembly number index (0 to 99).
void addModulesAndAssemblies(Plan& plan, qint32 device,
                             const std::function<void(qint32 assembly, int index)>& fill)
{
    for (int m = 0; m < 10; ++m) {
        const qint32 module = plan.add(Module);
        plan.link(device, module, 2);
        for (int a = 0; a < 10; ++a) {
            const qint32 assembly = plan.add(Assembly);
            plan.link(module, assembly, 4);
            fill(assembly, m * 10 + a);
        }
    }
}

// A device of four levels (modules, assemblies, parts, materials) whose full
// breakdown down to materials has exactly nodes rows; returns its identifier.
qint32 planDevice(Plan& plan, qint64 nodes)
{
    const qint64 partsPerAssembly = qMax<qint64>(1, nodes / 2000);
    const qint64 upper = 10 + 100 + 100 * partsPerAssembly;
    if (nodes < upper)
        throw Error(QStringLiteral("--device needs at least %1 nodes").arg(upper));
    const qint64 parts = 100 * partsPerAssembly;
    const qint64 leaves = nodes - upper;
    const qint64 perPart = leaves / parts;
    const qint64 extra = leaves % parts;
    const qint64 poolSize = qMax<qint64>(200, perPart + 1);

    const qint32 device = plan.add(Device);
    std::vector<qint32> pool;
    for (qint64 i = 0; i < poolSize; ++i)
        pool.push_back(plan.add(Material));
    qint64 part = 0;
    addModulesAndAssemblies(plan, device, [&](qint32 assembly, int) {
        for (qint64 p = 0; p < partsPerAssembly; ++p, ++part) {
            const qint32 id = plan.add(Part);
            plan.link(assembly, id, 8);
            // Distinct materials for one part: consecutive places in the pool.
            const qint64 count = perPart + (part < extra ? 1 : 0);
            for (qint64 k = 0; k < count; ++k)
                plan.link(id, pool[std::size_t((part * 13 + k) % poolSize)], 20);
        }
    });
    return device;
}

// A device whose breakdown is one chain: a module, assemblies, a part and a
// material, depth rows in all.
qint32 planChain(Plan& plan, qint64 depth)
{
    if (depth < 3)
        throw Error(QStringLiteral("--chain needs a depth of at least 3"));
    const qint32 device = plan.add(Device);
    qint32 above = device;
    for (qint64 level = 1; level <= depth; ++level) {
        const Class cls = level == 1           ? Module
                          : level == depth     ? Material
                          : level == depth - 1 ? Part
                                               : Assembly;
        const qint32 id = plan.add(cls);
        plan.compositions.push_back({above, id, 1}); // quantity 1: the product stays in range at any depth
        above = id;
    }
    return device;
}

// A second version of the device: its first module in one piece more, its
// last module replaced by a copy whose first assembly is in one piece more,
// and a new part; the breakdown has one row more than the device's.
qint32 planVariant(Plan& plan, qint32 device)
{
    auto rowsOf = [&](qint32 whole) {
        std::vector<Composition> rows;
        for (const Composition& c : plan.compositions)
            if (c.whole == whole)
                rows.push_back(c);
        return rows;
    };
    const std::vector<Composition> modules = rowsOf(device);
    const qint32 variant = plan.add(Device);
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const Composition& m = modules[i];
        if (i + 1 < modules.size()) {
            plan.compositions.push_back({variant, m.constituent, m.quantity + (i == 0 ? 1 : 0)});
            continue;
        }
        const qint32 copy = plan.add(Module);
        plan.compositions.push_back({variant, copy, m.quantity});
        bool first = true;
        for (const Composition& a : rowsOf(m.constituent)) {
            plan.compositions.push_back({copy, a.constituent, a.quantity + (first ? 1 : 0)});
            first = false;
        }
    }
    plan.link(variant, plan.add(Part), 4);
    return variant;
}

// A part used in places rows of its where-used tree: in assemblies, ten to a
// module, each module in two devices (four rows an assembly), and directly in
// a device for each row left over. Returns the part and the number of the
// devices (the top-level mechanisms above it).
std::pair<qint32, qint64> planUsed(Plan& plan, qint64 places)
{
    if (places < 4)
        throw Error(QStringLiteral("--used needs at least 4 places"));
    const qint32 part = plan.add(Part);
    const qint64 assemblies = places / 4;
    const qint64 modules = (assemblies + 9) / 10;
    const qint64 devices = qMax<qint64>(2, (modules + 9) / 10);
    std::vector<qint32> deviceIds;
    for (qint64 d = 0; d < devices; ++d)
        deviceIds.push_back(plan.add(Device));
    qint32 module = 0;
    for (qint64 a = 0; a < assemblies; ++a) {
        if (a % 10 == 0) {
            const qint64 m = a / 10;
            module = plan.add(Module);
            plan.link(deviceIds[std::size_t(m % devices)], module, 2);
            plan.link(deviceIds[std::size_t((m + 1) % devices)], module, 2);
        }
        const qint32 assembly = plan.add(Assembly);
        plan.link(module, assembly, 4);
        plan.link(assembly, part, 8);
    }
    const qint64 direct = places % 4;
    for (qint64 d = 0; d < direct; ++d)
        plan.link(plan.add(Device), part, 8);
    return {part, devices + direct};
}

// A kit of rows direct parts, and a device of ten modules of ten assemblies
// over the same parts whose breakdown has rows rows.
std::pair<qint32, qint32> planWide(Plan& plan, qint64 rows)
{
    if (rows < 210)
        throw Error(QStringLiteral("--wide needs at least 210 rows"));
    const qint32 kit = plan.add(Device);
    std::vector<qint32> parts;
    for (qint64 i = 0; i < rows; ++i) {
        parts.push_back(plan.add(Part));
        plan.link(kit, parts.back(), 4);
    }
    const qint32 device = plan.add(Device);
    const qint64 leaves = rows - 110;
    qint64 next = 0;
    addModulesAndAssemblies(plan, device, [&](qint32 assembly, int index) {
        const qint64 end = leaves * (index + 1) / 100;
        for (; next < end; ++next)
            plan.link(assembly, parts[std::size_t(next)], 4);
    });
    return {kit, device};
}

// Inserts rows through prepared statements in one transaction, committed
// every 50,000 rows.
class Writer
{
public:
    Writer(Connection& db, Transaction& tr) : m_db(db), m_tr(tr)
    {
        m_tr.ensureStarted();
        m_mechanism = std::make_unique<Statement>(
            m_db, m_tr.handle(), "insert into TMECHANISM (ID, CLASS, NAME) values (?, ?, ?)");
        m_composition = std::make_unique<Statement>(
            m_db, m_tr.handle(),
            "insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (?, ?, ?)");
        m_mechanismRow.assign(m_mechanism->input().length(), 0);
        m_compositionRow.assign(m_composition->input().length(), 0);
    }

    void mechanism(qint32 id, Class cls, const QByteArray& name)
    {
        const MessageLayout& in = m_mechanism->input();
        in.writeInteger(m_mechanismRow.data(), 0, id);
        in.writeBytes(m_mechanismRow.data(), 1, classWords()[cls]);
        in.writeBytes(m_mechanismRow.data(), 2, name);
        m_mechanism->execute(m_tr.handle(), &in, m_mechanismRow.data());
        counted();
    }

    void composition(const Composition& c)
    {
        const MessageLayout& in = m_composition->input();
        in.writeInteger(m_compositionRow.data(), 0, c.whole);
        in.writeInteger(m_compositionRow.data(), 1, c.constituent);
        in.writeInteger(m_compositionRow.data(), 2, c.quantity);
        m_composition->execute(m_tr.handle(), &in, m_compositionRow.data());
        counted();
    }

    void finish()
    {
        m_mechanism.reset();
        m_composition.reset();
        if (auto error = m_tr.end(false))
            throw DatabaseError(*error);
    }

private:
    void counted()
    {
        if (++m_pending < 50000)
            return;
        m_pending = 0;
        if (auto error = m_tr.end(false))
            throw DatabaseError(*error);
        m_tr.ensureStarted();
    }

    Connection& m_db;
    Transaction& m_tr;
    std::unique_ptr<Statement> m_mechanism;
    std::unique_ptr<Statement> m_composition;
    std::vector<char> m_mechanismRow;
    std::vector<char> m_compositionRow;
    int m_pending = 0;
};

// Recomputes the selectivity of every index, as after a restore: the indexes
// were made on empty tables.
void updateStatistics(Connection& db, Transaction& tr)
{
    tr.ensureStarted();
    const auto indexes =
        selectRows(db, tr.handle(),
                   "select trim(RDB$INDEX_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    for (const QVariantList& row : indexes)
        executeStatement(db, tr.handle(), "set statistics index \"" + row[0].toString().toLatin1() + '"');
    if (auto error = tr.end(false))
        throw DatabaseError(*error);
}

struct Options
{
    QString out;
    QString sqlDir = QStringLiteral(TARVELA_SOURCE_DIR "/db");
    qint64 mechanisms = 0;
    qint64 device = 0;
    QList<qint64> chains;
    qint64 wide = 0;
    bool variant = false;
    qint64 versions = 0;
    qint64 used = 0;
};

Options parse(const QStringList& args)
{
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                throw Error(QStringLiteral("%1 needs a value").arg(a));
            return args[++i];
        };
        auto number = [&]() -> qint64 {
            bool ok = false;
            const qint64 n = value().toLongLong(&ok);
            if (!ok || n < 0)
                throw Error(QStringLiteral("%1 needs a whole number").arg(a));
            return n;
        };
        if (a == u"--out")
            o.out = value();
        else if (a == u"--sql")
            o.sqlDir = value();
        else if (a == u"--mechanisms")
            o.mechanisms = number();
        else if (a == u"--device")
            o.device = number();
        else if (a == u"--chain") {
            for (const QString& depth : value().split(u',')) {
                bool ok = false;
                o.chains.append(depth.toLongLong(&ok));
                if (!ok || o.chains.last() < 0)
                    throw Error(QStringLiteral("--chain needs whole numbers"));
            }
        } else if (a == u"--wide")
            o.wide = number();
        else if (a == u"--variant")
            o.variant = true;
        else if (a == u"--versions")
            o.versions = number();
        else if (a == u"--used")
            o.used = number();
        else
            throw Error(QStringLiteral("unknown argument %1").arg(a));
    }
    if (o.out.isEmpty())
        throw Error(QStringLiteral("--out FILE is required"));
    if ((o.variant || o.versions) && !o.device)
        throw Error(QStringLiteral("--variant and --versions need --device"));
    return o;
}

void generate(const Options& o)
{
    constexpr qint64 demoMechanisms = 144;
    constexpr qint32 firstId = 1001;
    if (o.mechanisms > 2'000'000'000)
        throw Error(QStringLiteral("--mechanisms is too large"));

    Plan plan;
    Manifest manifest;
    // The structures are planned first (their size decides the filler) and
    // stored after the filler, so the first screens show the usual mix.
    plan.nextId = 0;
    std::vector<std::pair<QString, qint32>> specials;
    if (o.device) {
        const qint32 device = planDevice(plan, o.device);
        specials.push_back({QStringLiteral("device"), device});
        manifest.set(QStringLiteral("device_nodes"), o.device);
        if (o.variant) {
            specials.push_back({QStringLiteral("variant"), planVariant(plan, device)});
            manifest.set(QStringLiteral("variant_nodes"), o.device + 1);
        }
        for (qint64 v = 1; v <= o.versions; ++v)
            specials.push_back({QStringLiteral("version_%1").arg(v), planVariant(plan, device)});
        manifest.set(QStringLiteral("versions"), o.versions);
    }
    // The first chain is "chain"; each one is also "chain_<depth>".
    for (qint64 depth : o.chains) {
        const qint32 chain = planChain(plan, depth);
        if (!manifest.has(QStringLiteral("chain_depth"))) {
            specials.push_back({QStringLiteral("chain"), chain});
            manifest.set(QStringLiteral("chain_depth"), depth);
        }
        specials.push_back({QStringLiteral("chain_%1").arg(depth), chain});
    }
    if (o.wide) {
        const auto [kit, device] = planWide(plan, o.wide);
        specials.push_back({QStringLiteral("kit"), kit});
        specials.push_back({QStringLiteral("wide"), device});
        manifest.set(QStringLiteral("wide_rows"), o.wide);
        manifest.set(QStringLiteral("wide_leaves"), o.wide - 110);
    }
    if (o.used) {
        const auto [part, tops] = planUsed(plan, o.used);
        specials.push_back({QStringLiteral("used"), part});
        manifest.set(QStringLiteral("used_places"), o.used);
        manifest.set(QStringLiteral("used_tops"), tops);
    }
    const qint64 structures = qint64(plan.mechanisms.size());
    const qint64 filler = qMax<qint64>(0, o.mechanisms - demoMechanisms - structures);
    const qint32 offset = qint32(firstId + filler);

    const QString partial = o.out + QStringLiteral(".partial");
    QFile::remove(partial);
    QFile::remove(o.out);
    QFile::remove(Manifest::fileFor(o.out));
    QDir().mkpath(QFileInfo(o.out).absolutePath());
    createDatabase(partial, QStringLiteral("SYSDBA"), QString(),
                   {o.sqlDir + QStringLiteral("/schema.sql"), o.sqlDir + QStringLiteral("/procedures.sql"),
                    o.sqlDir + QStringLiteral("/demo.sql"),
                    QStringLiteral(TARVELA_SOURCE_DIR "/bench/BaselineTree.sql")});

    {
        Connection db(QStringLiteral("Generator"));
        db.setDatabaseName(partial);
        db.setUserName(QStringLiteral("SYSDBA"));
        Transaction tr(QStringLiteral("GeneratorTr"), db);
        db.connect();
        // The generated rows bypass the change journal: its triggers are off while they are written
        // (the owner's right), so the journal holds only the demo catalogue's rows and a figure's own
        // changes.
        const auto journal = [&](const char* state) {
            tr.ensureStarted();
            for (const char* trigger : {"TMECHANISM_JOURNAL", "TCOMPOSITION_JOURNAL"})
                executeStatement(db, tr.handle(), QByteArray("alter trigger ") + trigger + ' ' + state);
            tr.commitRetaining();
        };
        journal("inactive");
        {
            Writer writer(db, tr);
            Names names(7);
            std::mt19937 mix(11);
            for (qint64 i = 0; i < filler; ++i) {
                const qint32 id = qint32(firstId + i);
                const std::uint32_t r = mix() % 100;
                const Class cls = r < 2    ? Device
                                  : r < 10 ? Module
                                  : r < 30 ? Assembly
                                  : r < 80 ? Part
                                           : Material;
                writer.mechanism(id, cls, names.make(cls, id));
            }
            for (const Mechanism& m : plan.mechanisms)
                writer.mechanism(m.id + offset, m.cls, names.make(m.cls, m.id + offset));
            for (Composition c : plan.compositions) {
                c.whole += offset;
                c.constituent += offset;
                writer.composition(c);
            }
            writer.finish();
        }
        journal("active");
        updateStatistics(db, tr);
        db.disconnect();
    }

    for (const auto& [key, id] : specials)
        manifest.set(key, id + offset);
    manifest.set(QStringLiteral("mechanisms"), demoMechanisms + filler + structures);
    manifest.set(QStringLiteral("compositions"), qint64(plan.compositions.size()));
    if (!QFile::rename(partial, o.out))
        throw Error(QStringLiteral("Cannot rename %1 to %2").arg(partial, o.out));
    manifest.write(o.out);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        const Options options = parse(QCoreApplication::arguments().mid(1));
        FbClient::load();
        const bench::Stopwatch clock;
        generate(options);
        std::printf("tarvela-generate: %s in %.1f s\n", qPrintable(options.out), clock.seconds());
    } catch (const Error& e) {
        std::fprintf(stderr, "tarvela-generate: %s\n", e.message().toLocal8Bit().constData());
        FbClient::shutdownIfLoaded();
        return 1;
    }
    FbClient::get().shutdown();
    return 0;
}
