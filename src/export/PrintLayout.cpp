/*
 * Measures a set of view rows for paper and paints them page by page. printDocument reads the rows
 * of a view into a PrintDocument, and paintDocument paints such a document on a device.
 * PageGeometry does all measuring once, in its constructor, so the number of pages is known before
 * the first one is painted, as the foot line needs. Its paint methods then only use those numbers.
 * setUpPage has to come before paintDocument, because the geometry takes the page size and
 * resolution from the device as it finds it.
 */
#include "export/PrintLayout.h"

#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/Fonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

QFont printFont(double points, bool bold = false)
{
    QFont font = smallFont(QApplication::font(), bold);
    font.setPointSizeF(points);
    return font;
}

// Where everything goes on the pages of one device.
class PageGeometry
{
public:
    // The order of the steps matters: the heading's height decides where the picture goes, both
    // decide how many rows fit on the first page, and that gives the number of pages. Fonts are
    // measured against the device, not the screen, so that what is reserved here matches what is
    // painted. The document is kept by reference and has to outlive this object.
    PageGeometry(const PrintDocument& document, QPaintDevice& device)
        : m_document(document), m_mm(device.logicalDpiY() / 25.4), m_body(printFont(9)),
          m_bold(printFont(9, true)), m_title(printFont(12, true)), m_subject(printFont(10, true)),
          m_bodyMetrics(m_body, &device), m_boldMetrics(m_bold, &device), m_titleMetrics(m_title, &device),
          m_subjectMetrics(m_subject, &device)
    {
        m_page = QRectF(0, 0, device.width(), device.height());
        m_rowHeight = std::ceil(m_bodyMetrics.lineSpacing() * 1.35);
        m_padding = 1.2 * m_mm;
        // Two lines are kept free at the bottom; the page number stands in the lower one and the
        // upper one separates it from the rows.
        m_footer = m_bodyMetrics.lineSpacing() * 2;

        m_headingLines = {{document.program, &m_title, &m_titleMetrics},
                          {document.title.subject, &m_subject, &m_subjectMetrics}};
        if (!document.title.options.isEmpty())
            m_headingLines.append({document.title.options, &m_body, &m_bodyMetrics});
        m_headingLines.append({u"Дата: "_s + exportDate(document.when), &m_body, &m_bodyMetrics});
        // A heading longer than the page goes on over more lines instead of being cut.
        for (Line& line : m_headingLines) {
            const double wrapped =
                line.metrics
                    ->boundingRect(QRectF(0, 0, m_page.width(), m_page.height()), headingFlags, line.text)
                    .height();
            // The measured height is rounded up to whole lines, with at least one, so an empty
            // text still takes a line. A height of 2.1 spacings reserves three lines.
            const double spacing = line.metrics->lineSpacing();
            line.height = qMax(1.0, std::ceil(wrapped / spacing)) * spacing;
            m_heading += line.height;
        }
        m_heading += 3 * m_mm;
        if (!document.picture.isNull()) {
            QSizeF size = document.picture.size();
            // Scales up as well as down, to the largest size that fits 80% of the width and 45% of
            // the height. On a page of 1800 by 2670 units, a picture of 1000 by 500 becomes 1440
            // by 720.
            size.scale(m_page.width() * 0.8, m_page.height() * 0.45, Qt::KeepAspectRatio);
            // The picture starts where the heading text ended, so its place is taken before
            // m_heading grows by its height.
            m_picture = QRectF(QPointF((m_page.width() - size.width()) / 2, m_heading), size);
            m_heading += size.height() + 4 * m_mm;
        }

        const double header = document.tree ? 0 : m_rowHeight;
        const double room = m_page.height() - m_footer - header;
        // The first page may hold no rows when the heading and picture fill it; a later page
        // counts as holding at least one, which also keeps the division below from dividing by
        // zero.
        m_firstPageRows = qMax(0, int(std::floor((room - m_heading) / m_rowHeight)));
        m_pageRows = qMax(1, int(std::floor(room / m_rowHeight)));
        const qsizetype rest = qMax<qsizetype>(0, qsizetype(document.rows.size()) - m_firstPageRows);
        // Rounds up. With 100 rows, 30 on the first page and 40 on each later one, 70 remain and
        // (70 + 39) / 40 gives 2, so 3 pages. Without rows there is still one page.
        m_pages = 1 + int((rest + m_pageRows - 1) / m_pageRows);

        if (!document.tree)
            fitColumns();
        // Levels are indented by 4 mm until half the page's width is used: 22 levels on a width of
        // 180 mm.
        m_indentStep = 4 * m_mm;
        m_maxIndent = qMax(1, int(m_page.width() * 0.5 / m_indentStep));
    }

    int pages() const { return m_pages; }

    // Pages count from 0. Page 0 starts below the heading; with 30 rows there and 40 on each later
    // page, page 2 starts at row 30 + 1 * 40 = 70. Rows are found by this arithmetic alone, so a
    // page does not depend on the ones painted before it.
    void paintPage(QPainter& painter, int page) const
    {
        double y = 0;
        qsizetype first = 0;
        qsizetype count = m_firstPageRows;
        if (page == 0) {
            paintHeading(painter);
            y = m_heading;
        } else {
            first = m_firstPageRows + qsizetype(page - 1) * m_pageRows;
            count = m_pageRows;
        }
        const qsizetype last = qMin<qsizetype>(qsizetype(m_document.rows.size()), first + count);
        if (!m_document.tree) {
            paintHeaderRow(painter, y);
            y += m_rowHeight;
        }
        for (qsizetype r = first; r < last; ++r, y += m_rowHeight) {
            if (m_document.tree)
                paintNode(painter, m_document.rows[std::size_t(r)], y);
            else
                paintRow(painter, m_document.rows[std::size_t(r)], y);
        }
        // The rows leave their own pen behind, grey after a table row, so font and pen are set
        // again for the foot.
        painter.setFont(m_body);
        painter.setPen(Qt::black);
        const QRectF foot(0, m_page.height() - m_bodyMetrics.lineSpacing(), m_page.width(),
                          m_bodyMetrics.lineSpacing());
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
                         u"Стр. %1 из %2"_s.arg(page + 1).arg(m_pages));
    }

private:
    // One heading paragraph, which may wrap. The font and metrics pointers lead to members of the
    // same PageGeometry, so a copied geometry would still point into the first one.
    struct Line
    {
        QString text;
        const QFont* font;
        const QFontMetricsF* metrics;
        double height = 0;
    };

    // Used both to measure the heading and to paint it; with different flags the text could wrap
    // differently and no longer fit the height reserved for it.
    static constexpr int headingFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

    // Finds the column widths, padding included. Example: a page 1000 wide, a number column of 100
    // and texts of 150, 600 and 900. The number column keeps 100, which leaves 900 for three
    // texts; 150 is below the even share of 300 and stays, and the remaining 750 is split 600 to
    // 900, giving 300 and 450.
    void fitColumns()
    {
        const QList<ExportColumn>& columns = m_document.columns;
        std::vector<double> natural(std::size_t(columns.size()), 0);
        for (qsizetype c = 0; c < columns.size(); ++c)
            natural[std::size_t(c)] = m_boldMetrics.horizontalAdvance(columns[c].title);
        // A row may have fewer or more values than there are columns; only the pairs that exist
        // are measured.
        for (const ExportRow& row : m_document.rows)
            for (qsizetype c = 0; c < row.values.size() && c < columns.size(); ++c)
                natural[std::size_t(c)] =
                    qMax(natural[std::size_t(c)], m_bodyMetrics.horizontalAdvance(exportText(row.values[c])));
        double total = 0;
        double numeric = 0;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // A little more than the text, so that the widest text is never elided by rounding.
            natural[std::size_t(c)] += 2 * m_padding + 0.5 * m_mm;
            total += natural[std::size_t(c)];
            if (columns[c].numeric)
                numeric += natural[std::size_t(c)];
        }
        const double room = m_page.width();
        m_widths = natural;
        // When everything fits, the natural widths stay and the table may be narrower than the
        // page.
        if (total <= room || total <= 0)
            return;
        // Numbers keep their width (when they leave room for the text). Of the
        // text columns, those narrower than an even share keep theirs too; the
        // wide ones share what is left in proportion, and long texts are elided.
        const bool keepNumbers = numeric < room / 2;
        double left = keepNumbers ? room - numeric : room;
        std::vector<bool> fixed(natural.size(), false);
        for (qsizetype c = 0; c < columns.size(); ++c)
            fixed[std::size_t(c)] = keepNumbers && columns[c].numeric;
        // Each narrow column that is fixed leaves more for the others, so the share is tested
        // again until a pass fixes nothing. Within a pass, left shrinks while open stays the same,
        // so the test is stricter than the true share; a column missed that way is caught in the
        // next pass.
        for (bool changed = true; changed;) {
            changed = false;
            int open = 0;
            for (bool f : fixed)
                open += f ? 0 : 1;
            if (open == 0)
                break;
            for (std::size_t c = 0; c < natural.size(); ++c) {
                if (!fixed[c] && natural[c] <= left / open) {
                    fixed[c] = true;
                    left -= natural[c];
                    changed = true;
                }
            }
        }
        // Sums only the columns still open. The division below is done for those alone, so wide is
        // above zero whenever it is used.
        double wide = 0;
        for (std::size_t c = 0; c < natural.size(); ++c)
            wide += fixed[c] ? 0 : natural[c];
        for (std::size_t c = 0; c < natural.size(); ++c)
            if (!fixed[c])
                m_widths[c] = natural[c] * left / wide;
    }

    void paintHeading(QPainter& painter) const
    {
        double y = 0;
        painter.setPen(Qt::black);
        for (const Line& line : m_headingLines) {
            painter.setFont(*line.font);
            painter.drawText(QRectF(0, y, m_page.width(), line.height), headingFlags, line.text);
            y += line.height;
        }
        if (!m_picture.isNull())
            painter.drawImage(m_picture, m_document.picture);
    }

    // The caller sets the painter's font and passes the metrics of that same font, else the text
    // would be shortened to the wrong width. Needs m_widths, which is filled for tables only.
    void paintCells(QPainter& painter, double y, const QFontMetricsF& metrics,
                    const std::function<QString(qsizetype)>& text) const
    {
        double x = 0;
        for (qsizetype c = 0; c < m_document.columns.size(); ++c) {
            const double width = m_widths[std::size_t(c)];
            const QRectF cell(x + m_padding, y, width - 2 * m_padding, m_rowHeight);
            const Qt::Alignment align =
                (m_document.columns[c].numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            painter.drawText(cell, align | Qt::TextSingleLine,
                             metrics.elidedText(text(c), Qt::ElideRight, cell.width()));
            x += width;
        }
    }

    double tableWidth() const
    {
        double width = 0;
        for (double w : m_widths)
            width += w;
        return width;
    }

    void paintHeaderRow(QPainter& painter, double y) const
    {
        const QRectF band(0, y, tableWidth(), m_rowHeight);
        painter.fillRect(band, QColor(0xE4, 0xE4, 0xE4));
        // Line widths are given in millimetres through m_mm, so they look the same at different
        // resolutions.
        painter.setPen(QPen(Qt::black, 0.2 * m_mm));
        painter.drawLine(band.bottomLeft(), band.bottomRight());
        painter.setFont(m_bold);
        painter.setPen(Qt::black);
        paintCells(painter, y, m_boldMetrics, [this](qsizetype c) { return m_document.columns[c].title; });
    }

    void paintRow(QPainter& painter, const ExportRow& row, double y) const
    {
        painter.setFont(m_body);
        painter.setPen(Qt::black);
        // A row with fewer values than columns gets empty cells at its end.
        paintCells(painter, y, m_bodyMetrics, [&row](qsizetype c) {
            return c < row.values.size() ? exportText(row.values[c]) : QString();
        });
        painter.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 0.1 * m_mm));
        painter.drawLine(QPointF(0, y + m_rowHeight), QPointF(tableWidth(), y + m_rowHeight));
    }

    // Prints the caption only, not the row's values. With a limit of 22 steps, a node of level 30
    // is painted at step 22 with "[30] " before its caption.
    void paintNode(QPainter& painter, const ExportRow& row, double y) const
    {
        QString text = row.caption;
        int steps = row.level;
        if (steps > m_maxIndent) {
            // Deeper than the page can indent: the level says where the node is.
            text = u"[%1] "_s.arg(row.level) + text;
            steps = m_maxIndent;
        }
        const double x = steps * m_indentStep;
        painter.setFont(m_body);
        painter.setPen(Qt::black);
        const QRectF box(x, y, m_page.width() - x, m_rowHeight);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_bodyMetrics.elidedText(text, Qt::ElideRight, box.width()));
    }

    const PrintDocument& m_document;
    // Device units per millimetre, from the vertical resolution: about 47.2 at 1200 dpi.
    double m_mm;
    // The fonts have to be declared before the metrics, because members are initialised in the
    // order of declaration and the metrics are built from the fonts.
    QFont m_body, m_bold, m_title, m_subject;
    QFontMetricsF m_bodyMetrics, m_boldMetrics, m_titleMetrics, m_subjectMetrics;
    QRectF m_page;
    double m_rowHeight = 0;
    double m_padding = 0;
    double m_footer = 0;
    // Height of the heading with the picture and the gaps; also the y where the first page's rows
    // or header row begin.
    double m_heading = 0;
    QList<Line> m_headingLines;
    QRectF m_picture;
    int m_firstPageRows = 0;
    int m_pageRows = 1;
    int m_pages = 1;
    std::vector<double> m_widths;
    double m_indentStep = 0;
    int m_maxIndent = 1;
};

} // namespace

// Holds all rows in memory, because the column widths and the number of pages depend on every row.
// The picture stays null here.
PrintDocument printDocument(RowReader& rows, const ViewTitle& title, const QDateTime& when,
                            ExportProgress* progress)
{
    PrintDocument document;
    document.program = applicationTitle();
    document.title = title;
    document.when = when;
    document.columns = rows.columns();
    document.tree = rows.isTree();
    document.rows = readAllRows(rows, progress);
    return document;
}

void setUpPage(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

int paintDocument(const PrintDocument& document, QPagedPaintDevice& device, ExportProgress* progress)
{
    QPainter painter;
    // Beginning to paint opens the first page, so newPage is called only from the second page on.
    // If the progress throws, the local painter ends itself as it is destroyed, while the caller's
    // device still exists.
    if (!painter.begin(&device))
        throw Error(u"Не удалось начать печать"_s);
    const PageGeometry geometry(document, device);
    for (int page = 0; page < geometry.pages(); ++page) {
        if (page > 0 && !device.newPage())
            throw Error(u"Не удалось начать страницу %1 печати"_s.arg(page + 1));
        geometry.paintPage(painter, page);
        if (progress)
            progress->advance(page + 1, geometry.pages());
    }
    // Ended by hand, because the painter's destructor could not report a failure to finish.
    if (!painter.end())
        throw Error(u"Не удалось закончить печать"_s);
    return geometry.pages();
}

} // namespace tarvela
