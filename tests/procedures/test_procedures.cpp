// The catalogue's stored procedures on a small hand-made fixture, against the
// rows worked out for it in expected.txt.
#include "core/Codec.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QFile>

namespace {

// One call and the rows it must return, in order, each already in the text form that rowText gives
// a fetched row.
struct Case
{
    QString call;
    QStringList rows;
};

// A line starting with "@ " opens a case and the lines after it are its rows: "@ P(1)" followed by
// "7|x|2" gives the call "P(1)" with one row. A case with no lines under it expects an empty
// result. Blank lines and lines starting with # are skipped, so neither can stand for a row.
QList<Case> expectedCases()
{
    QFile file(QStringLiteral(TARVELA_FIXTURE_DIR "/expected.txt"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read expected.txt");
    QList<Case> cases;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        if (text.startsWith(QStringLiteral("@ ")))
            cases.append({text.mid(2), {}});
        else if (!cases.isEmpty())
            cases.last().rows.append(text);
    }
    return cases;
}

// Trimming drops the blanks that pad fixed-width text, so 3, "ab  " and a null become "3|ab|null".
// A null and the text "null" look alike here.
QString rowText(const QVariantList& row)
{
    QStringList values;
    for (const QVariant& v : row)
        values.append(v.isNull() ? QStringLiteral("null") : v.toString().trimmed());
    return values.join(u'|');
}

} // namespace

class TestProcedures : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::catalogue()
                                              << QStringLiteral("tests/procedures/fixture.sql"));
    }

    void rows_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("expected");
        const QList<Case> cases = expectedCases();
        QVERIFY(cases.size() >= 80); // the file was read
        for (const Case& c : cases)
            QTest::newRow(qPrintable(c.call)) << c.call << c.rows;
    }

    // The query has no order clause and the lists are compared in sequence, so the order in which
    // a procedure returns its rows is checked too.
    void rows()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, expected);
        QStringList actual;
        for (const QVariantList& row : m_db->select("select * from " + tarvela::cp1251::encode(call)))
            actual.append(rowText(row));
        QCOMPARE(actual, expected);
    }

    void orderClausesSortTheResult_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("column");
        // The number is the field's position in the row that select * returns, and must follow the
        // procedure's output order.
        QTest::newRow("ID") << QStringLiteral("ID") << 0;
        QTest::newRow("Class") << QStringLiteral("Class") << 1;
        QTest::newRow("Name") << QStringLiteral("Name") << 2;
        QTest::newRow("Quantity") << QStringLiteral("Quantity") << 3;
    }

    void orderClausesSortTheResult()
    {
        QFETCH(QString, order);
        QFETCH(int, column);
        // The full composition of device 1 down to materials, sorted by the server.
        const auto rows =
            m_db->select("select * from GetStructure_AsFull_TG(1,'T') order by " + order.toLatin1());
        // The loop below passes on an empty or shortened result, so the row count is compared with
        // the unsorted call first.
        QCOMPARE(rows.size(), m_db->select("select * from GetStructure_AsFull_TG(1,'T')").size());
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QVariant& a = rows[i - 1][column];
            const QVariant& b = rows[i][column];
            // Identifiers and quantities are compared as numbers, since as text "10" would come
            // before "9". Equal neighbours pass in either case.
            if (column == 0 || column == 3)
                QVERIFY(a.toLongLong() <= b.toLongLong());
            else // text of character set NONE sorts by its bytes
                QVERIFY(tarvela::cp1251::encode(a.toString()) <= tarvela::cp1251::encode(b.toString()));
        }
    }
};

TARVELA_DB_TEST_MAIN(TestProcedures)
#include "test_procedures.moc"
