/*
 * Turns a view's rows into pages and paints them on a paged device such as a printer.
 * printDocument() gathers the rows and headings into a PrintDocument; paintDocument() then builds
 * a PageGeometry, which measures everything for that one device in its constructor, and paints
 * page by page from the stored results. Measuring and painting use the same layout code and
 * widths, so text breaks where its height was reckoned. The device's page has to be set, as by
 * setUpPage(), before painting starts, because its size is read once.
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
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// A size in points keeps the text equally large on paper at any device resolution.
QFont printFont(double points, bool bold = false)
{
    QFont font = smallFont(QApplication::font(), bold);
    font.setPointSizeF(points);
    return font;
}

// Text as it is laid out in a cell: tabs and line breaks as blanks, as a
// single-line view shows them.
QString cellText(QString text)
{
    // Characters are replaced one for one, so "\r\n" gives two blanks.
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

// Lays text out in lines of a width, broken between words and, where a word
// is longer than the line, within it; returns the height of the lines.
double layOut(QTextLayout& layout, double width, Qt::Alignment alignment)
{
    // rowHeight() measures through this function and paintText() draws through it; a different
    // wrap mode in one of them would make rows overlap.
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes first: a line has its text and its height only after setLineWidth().
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// Where everything goes on the pages of one device.
class PageGeometry
{
public:
    // Metrics are made for the device, so all lengths are in its dots. m_mm is dots per
    // millimetre: at 600 dpi, 600 / 25.4 is about 23.6.
    PageGeometry(const PrintDocument& document, QPaintDevice& device)
        : m_document(document), m_device(&device), m_mm(device.logicalDpiY() / 25.4), m_body(printFont(9)),
          m_bold(printFont(9, true)), m_title(printFont(12, true)), m_subject(printFont(10, true)),
          m_bodyMetrics(m_body, &device), m_boldMetrics(m_bold, &device), m_titleMetrics(m_title, &device),
          m_subjectMetrics(m_subject, &device)
    {
        m_page = QRectF(0, 0, device.width(), device.height());
        // One line of text plus about a third of a line, which rowHeight() and paintText() treat
        // as the margins above and below.
        m_rowHeight = std::ceil(m_bodyMetrics.lineSpacing() * 1.35);
        m_padding = 1.2 * m_mm;
        // Two lines are kept free; the page number takes the lower one and the upper one separates
        // it from the rows.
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
            const double spacing = line.metrics->lineSpacing();
            // Rounded up to whole lines: a wrapped height of 2.1 spacings takes 3. The minimum of
            // one keeps a line for an empty text.
            line.height = qMax(1.0, std::ceil(wrapped / spacing)) * spacing;
            m_heading += line.height;
        }
        m_heading += 3 * m_mm;
        if (!document.picture.isNull()) {
            // The picture fits into 80% of the width and 45% of the height with its proportions
            // kept. On a page of 800 by 1000, a 1000 by 500 picture gets the box 640 by 450 and
            // becomes 640 by 320.
            QSizeF size = document.picture.size();
            size.scale(m_page.width() * 0.8, m_page.height() * 0.45, Qt::KeepAspectRatio);
            m_picture = QRectF(QPointF((m_page.width() - size.width()) / 2, m_heading), size);
            m_heading += size.height() + 4 * m_mm;
        }

        // Column widths and the indent limit must be known before the loop below, as rowHeight()
        // wraps text to them. A tree prints captions only and has no columns.
        if (!document.tree)
            fitColumns();
        m_indentStep = 4 * m_mm;
        // Indentation may use half the page. With 180 mm of width that is 90 / 4, so 22 levels.
        m_maxIndent = qMax(1, int(m_page.width() * 0.5 / m_indentStep));

        // Long texts go on over more lines of their cell, and their row grows
        // with them: a page takes the rows that fit whole (at least one).
        const double header = document.tree ? 0 : m_rowHeight;
        // The column titles repeat on each page of a table, so their row is taken off every page's
        // room.
        const double room = m_page.height() - m_footer - header;
        // A document without rows still gets one page, with its heading.
        m_pageStarts.push_back(0);
        double used = m_heading;
        for (std::size_t r = 0; r < document.rows.size(); ++r) {
            const double height = rowHeight(document.rows[r]);
            m_rowHeights.push_back(height);
            const bool alone = m_pageStarts.back() == qsizetype(r) && m_pageStarts.size() > 1;
            // A row that does not fit opens a new page and is placed there whatever its height.
            // With room 100, heading 30 and rows of 40, 40, 120 and 10, the first row ends at 70,
            // the second would reach 110 and starts page 2, the third starts page 3 and the fourth
            // page 4.
            if (used + height > room && !alone) {
                m_pageStarts.push_back(qsizetype(r));
                used = 0;
            }
            used += height;
        }
    }

    int pages() const { return int(m_pageStarts.size()); }

    // Changes nothing in the geometry, so a page depends only on its number.
    void paintPage(QPainter& painter, int page) const
    {
        double y = 0;
        if (page == 0) {
            paintHeading(painter);
            y = m_heading;
        }
        const qsizetype first = m_pageStarts[std::size_t(page)];
        // A page ends where the next one starts, and the last page at the end of the rows.
        const qsizetype last = std::size_t(page + 1) < m_pageStarts.size()
                                   ? m_pageStarts[std::size_t(page + 1)]
                                   : qsizetype(m_document.rows.size());
        if (!m_document.tree) {
            paintHeaderRow(painter, y);
            y += m_rowHeight;
        }
        for (qsizetype r = first; r < last; ++r) {
            const double height = m_rowHeights[std::size_t(r)];
            if (m_document.tree)
                paintNode(painter, m_document.rows[std::size_t(r)], y, height);
            else
                paintRow(painter, m_document.rows[std::size_t(r)], y, height);
            y += height;
        }
        painter.setFont(m_body);
        painter.setPen(Qt::black);
        const QRectF foot(0, m_page.height() - m_bodyMetrics.lineSpacing(), m_page.width(),
                          m_bodyMetrics.lineSpacing());
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
                         u"Стр. %1 из %2"_s.arg(page + 1).arg(pages()));
    }

private:
    struct Line
    {
        QString text;
        // Points at a font of the PageGeometry itself, as metrics does, so a copy of the geometry
        // would still refer to the first object.
        const QFont* font;
        const QFontMetricsF* metrics;
        double height = 0;
    };

    // Used both to measure the heading and to draw it; the two must agree or wrapped lines would
    // not fit their height.
    static constexpr int headingFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

    // Sets m_widths so that the table fits the page. Each column first gets its natural width,
    // that of its widest text on one line; only when the sum exceeds the page are text columns
    // narrowed.
    void fitColumns()
    {
        const QList<ExportColumn>& columns = m_document.columns;
        std::vector<double> natural(std::size_t(columns.size()), 0);
        // Titles are measured in bold because the header row draws them so.
        for (qsizetype c = 0; c < columns.size(); ++c)
            natural[std::size_t(c)] = m_boldMetrics.horizontalAdvance(columns[c].title);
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
        // A table that fits is not stretched, so it may end before the right edge.
        if (total <= room || total <= 0)
            return;
        // Numbers keep their width (when they leave room for the text). Of the
        // text columns, those narrower than an even share keep theirs too; the
        // wide ones share what is left in proportion, and long texts wrap.
        const bool keepNumbers = numeric < room / 2;
        // For a width of 180, take a number column of 20 and texts of 40, 100 and 200. The number
        // leaves 160, a share of about 53, so the text of 40 keeps its width and 120 remain. The
        // next share is 60, which fits neither of the others, so they split the 120 in proportion
        // to 100 and 200, as 40 and 80. The sum is 180 again.
        double left = keepNumbers ? room - numeric : room;
        std::vector<bool> fixed(natural.size(), false);
        for (qsizetype c = 0; c < columns.size(); ++c)
            fixed[std::size_t(c)] = keepNumbers && columns[c].numeric;
        // Fixing a narrow column raises the even share of the rest, so passes repeat until one
        // fixes nothing. The number of open columns is counted once per pass, which makes the
        // share too small at worst; the next pass picks up what it missed.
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
            // Takes the height reckoned in the constructor, so the heading ends where the first
            // page's rows begin.
            painter.drawText(QRectF(0, y, m_page.width(), line.height), headingFlags, line.text);
            y += line.height;
        }
        if (!m_picture.isNull())
            painter.drawImage(m_picture, m_document.picture);
    }

    // The text of a row's cell, or of a tree's node with its indentation.
    static QString cellValue(const ExportRow& row, qsizetype c)
    {
        // A row may hold fewer values than there are columns; the missing cells stay blank.
        return c < row.values.size() ? exportText(row.values[c]) : QString();
    }
    // Returns the caption and sets x to its left edge. With a limit of 22 steps, a node at level
    // 30 is drawn at step 22 as "[30] caption".
    QString nodeText(const ExportRow& row, double& x) const
    {
        QString text = row.caption;
        int steps = row.level;
        if (steps > m_maxIndent) {
            // Deeper than the page can indent: the level says where the node is.
            text = u"[%1] "_s.arg(row.level) + text;
            steps = m_maxIndent;
        }
        x = steps * m_indentStep;
        return text;
    }

    // The height of a row: one line, or the lines of its longest text and the same margins.
    double rowHeight(const ExportRow& row) const
    {
        // With a line spacing of 100 the row height is 135 and the margins 35, so a cell of two
        // lines, 200 high, makes a row of 235.
        const double margins = m_rowHeight - m_bodyMetrics.lineSpacing();
        double lines = 0;
        if (m_document.tree) {
            double x = 0;
            const QString text = nodeText(row, x);
            QTextLayout layout(cellText(text), m_body, m_device);
            lines = layOut(layout, m_page.width() - x, Qt::AlignLeft);
        } else {
            for (qsizetype c = 0; c < m_document.columns.size(); ++c) {
                QTextLayout layout(cellText(cellValue(row, c)), m_body, m_device);
                // The width must equal the cell width in paintCells(), or the text would wrap
                // differently when drawn.
                lines = qMax(lines, layOut(layout, m_widths[std::size_t(c)] - 2 * m_padding, Qt::AlignLeft));
            }
        }
        return qMax(m_rowHeight, std::ceil(lines + margins));
    }

    // Draws a text in a box of a row, from its top margin down.
    void paintText(QPainter& painter, const QString& text, const QFont& font, const QRectF& box,
                   Qt::Alignment alignment) const
    {
        // The layout carries its own font; of the painter's settings the text takes the pen, which
        // callers set beforehand.
        QTextLayout layout(cellText(text), font, m_device);
        layOut(layout, box.width(), alignment);
        layout.draw(&painter,
                    QPointF(box.left(), box.top() + (m_rowHeight - m_bodyMetrics.lineSpacing()) / 2));
    }

    void paintCells(QPainter& painter, double y, const QFont& font,
                    const std::function<QString(qsizetype)>& text) const
    {
        double x = 0;
        for (qsizetype c = 0; c < m_document.columns.size(); ++c) {
            const double width = m_widths[std::size_t(c)];
            // The box is one line high even in a taller row. paintText() uses only its top, left
            // edge and width, so further lines still appear below.
            const QRectF cell(x + m_padding, y, width - 2 * m_padding, m_rowHeight);
            paintText(painter, text(c), font, cell,
                      m_document.columns[c].numeric ? Qt::AlignRight : Qt::AlignLeft);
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
        painter.setPen(QPen(Qt::black, 0.2 * m_mm));
        painter.drawLine(band.bottomLeft(), band.bottomRight());
        painter.setFont(m_bold);
        painter.setPen(Qt::black);
        paintCells(painter, y, m_bold, [this](qsizetype c) { return m_document.columns[c].title; });
    }

    void paintRow(QPainter& painter, const ExportRow& row, double y, double height) const
    {
        painter.setPen(Qt::black);
        paintCells(painter, y, m_body, [&row](qsizetype c) { return cellValue(row, c); });
        // The rule lies at the bottom of the row's measured height, below all its wrapped lines.
        painter.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 0.1 * m_mm));
        painter.drawLine(QPointF(0, y + height), QPointF(tableWidth(), y + height));
    }

    void paintNode(QPainter& painter, const ExportRow& row, double y, double height) const
    {
        double x = 0;
        const QString text = nodeText(row, x);
        painter.setPen(Qt::black);
        // The text gets the width right of its indentation, the same that rowHeight() wrapped it
        // to.
        paintText(painter, text, m_body, QRectF(x, y, m_page.width() - x, height), Qt::AlignLeft);
    }

    // Held by reference, so the document has to outlive the geometry.
    const PrintDocument& m_document;
    QPaintDevice* m_device;
    double m_mm;
    // Members are initialised in the order declared here: the metrics are built from the fonts and
    // the device, so those must stay above them.
    QFont m_body, m_bold, m_title, m_subject;
    QFontMetricsF m_bodyMetrics, m_boldMetrics, m_titleMetrics, m_subjectMetrics;
    QRectF m_page;
    double m_rowHeight = 0;
    double m_padding = 0;
    double m_footer = 0;
    // Height of the whole heading with its picture and gaps; only the first page loses this space.
    double m_heading = 0;
    QList<Line> m_headingLines;
    QRectF m_picture;
    std::vector<qsizetype> m_pageStarts; // the first row of each page
    // One entry per row of the document, measured when the pages are divided and reused by
    // paintPage().
    std::vector<double> m_rowHeights;
    std::vector<double> m_widths;
    double m_indentStep = 0;
    int m_maxIndent = 1;
};

} // namespace

// Reads every row before anything is painted, since widths and page breaks depend on all of them.
// A cancel from the progress leaves no document.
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
    // On A4 the margins leave 180 by 267 mm for the content.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

int paintDocument(const PrintDocument& document, QPagedPaintDevice& device, ExportProgress* progress)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(u"Не удалось начать печать"_s);
    const PageGeometry geometry(document, device);
    for (int page = 0; page < geometry.pages(); ++page) {
        // begin() has already opened the first page, so only later ones ask for a new one.
        if (page > 0 && !device.newPage())
            throw Error(u"Не удалось начать страницу %1 печати"_s.arg(page + 1));
        geometry.paintPage(painter, page);
        // Counts pages, not rows. It may throw ExportCancelled; the painter's destructor then ends
        // the painting.
        if (progress)
            progress->advance(page + 1, geometry.pages());
    }
    // Ended explicitly because the destructor could not report a failure.
    if (!painter.end())
        throw Error(u"Не удалось закончить печать"_s);
    return geometry.pages();
}

} // namespace tarvela
