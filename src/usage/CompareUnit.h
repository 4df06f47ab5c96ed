#pragma once

#include "browser/StructureTree.h"
#include "usage/UsageViews.h"

#include <QDateTime>

#include <optional>

class QCheckBox;
class QComboBox;
class QFontMetrics;
class QLabel;
class QPushButton;
class QTableView;

namespace tarvela {

class CompareModel;
class Connection;

// The compare window ("Сравнение составов"), not modal: the full compositions
// of two mechanisms side by side, down to materials or down to parts, with
// the change of every constituent, the filter "Только различия" and the
// summary line.
// The narrowest the compare's name column gets: 30 characters of a name.
int nameColumnMinimum(const QFontMetrics& metrics);

class TCompareForm : public ToolWindow
{
    Q_OBJECT

public:
    explicit TCompareForm(Connection& connection, QWidget* parent = nullptr);

    QLabel* FirstCaptionL;
    QLabel* FirstL;
    QLabel* SecondCaptionL;
    QLabel* SecondL;
    QPushButton* ChooseB;
    QPushButton* MomentB;
    QLabel* ModeL;
    QComboBox* ModeCB;
    QCheckBox* OnlyDiffCB;
    QTableView* CompareSG;
    CompareModel* Model;

    // The two mechanisms to compare; the views are read at the next refresh.
    void setMechanisms(const TData& first, const TData& second);
    const std::optional<TData>& first() const { return m_first; }
    const std::optional<TData>& second() const { return m_second; }
    // The moments at which each composition is compared, as it stood then
    // (none: as it is now); the captions and the title name them.
    void setMoments(const std::optional<QDateTime>& first, const std::optional<QDateTime>& second);
    const std::optional<QDateTime>& firstMoment() const { return m_firstMoment; }
    const std::optional<QDateTime>& secondMoment() const { return m_secondMoment; }
    bool tillMaterials() const;

    // Reads both compositions anew and compares them. Throws DatabaseError;
    // the table is then left empty.
    void RefreshCompare();

Q_SIGNALS:
    // ChooseB: the user asks to compare the first mechanism with another one.
    void chooseRequested();
    // MomentB: the user asks to compare the compositions as they stood at moments.
    void momentRequested();

private:
    void showCaptions();
    void describe();

    Connection& m_connection;
    std::optional<TData> m_first;
    std::optional<TData> m_second;
    std::optional<QDateTime> m_firstMoment;
    std::optional<QDateTime> m_secondMoment;
};

} // namespace tarvela
