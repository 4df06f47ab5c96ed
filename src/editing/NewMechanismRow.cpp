/*
 * Lets a new mechanism be typed straight into the grid. installNewMechanismRow opens the ID and
 * class cells of a new row to input, gives each column its own editor, and hooks the dataset so
 * that the row starts with a proposed ID. A class word travels from the drop-down to the model
 * through setModelData, either when it is chosen in the list or when the view takes the editor's
 * data itself. If the server turns the row down, mechanismRefusal looks for known fragments in its
 * message and words them for the user.
 */
#include "editing/NewMechanismRow.h"

#include "browser/ClassFilter.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditor.h"

#include <QComboBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// The grid's columns: ID, class, name.
constexpr int idColumn = 0;
constexpr int classColumn = 1;

// Alt+Down on the class of a new row opens its list, as on any drop-down.
class ClassListKey : public QObject
{
public:
    explicit ClassListKey(DBGrid* grid) : QObject(grid), m_grid(grid) {}

protected:
    // An event filter runs before the grid's own key handling, and returning true ends the event,
    // so Alt+Down does not also move the current row. In another column, or on a cell that is not
    // editable, the key goes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_grid && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QModelIndex current = m_grid->currentIndex();
            if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier) && current.isValid() &&
                current.column() == classColumn && (current.flags() & Qt::ItemIsEditable)) {
                static_cast<QAbstractItemView*>(m_grid)->edit(current);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DBGrid* m_grid;
};

} // namespace

// The words are added in the order of mechanismClass(), but the other methods match by text, not
// by index, so the order affects only what is displayed.
QWidget* ClassWordDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const
{
    auto* list = new QComboBox(parent);
    list->setObjectName(u"ClassCB"_s);
    list->setEditable(false);
    list->setAccessibleName(u"Класс"_s);
    for (int i = 0; i < ClassCount; ++i)
        list->addItem(QString::fromUtf16(mechanismClass(i).word));
    // A word chosen in the list is taken as Enter takes it.
    connect(list, &QComboBox::activated, this, [this, list] {
        // The signals are non-const members while createEditor is const, hence the cast. Their
        // order matters: commitData makes the view call setModelData while the editor is still in
        // place, and closeEditor then gives it up.
        auto* self = const_cast<ClassWordDelegate*>(this);
        Q_EMIT self->commitData(list);
        Q_EMIT self->closeEditor(list);
    });
    // The list opens once the editor is in place, after the key that opened it.
    QTimer::singleShot(0, list, [list] {
        // With list as the context object, the call is dropped if the editor is already destroyed;
        // this test covers one that is merely hidden.
        if (list->isVisible())
            list->showPopup();
    });
    return list;
}

// Only ever widens: with a size hint of 110, a cell 60 wide gets an editor of 110 that overlaps
// its neighbour, and a cell 200 wide keeps 200.
void ClassWordDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    QRect place = option.rect;
    place.setWidth(std::max(place.width(), editor->sizeHint().width()));
    editor->setGeometry(place);
}

void ClassWordDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* list = static_cast<QComboBox*>(editor);
    // findText compares the whole text, so blanks around the stored word would prevent a match. An
    // empty or unknown word gives -1, which leaves nothing selected.
    list->setCurrentIndex(list->findText(index.data(Qt::EditRole).toString().trimmed()));
}

void ClassWordDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    const auto* list = static_cast<QComboBox*>(editor);
    // With nothing selected the cell is left alone, so opening the list and leaving it writes no
    // empty word.
    if (list->currentIndex() >= 0)
        model->setData(index, list->currentText(), Qt::EditRole);
}

QWidget* IdentifierDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(u"IdE"_s);
    edit->setAccessibleName(u"ID"_s);
    // An empty text or a bare minus is only intermediate to this validator, not acceptable, so the
    // base delegate does not take it on Enter.
    edit->setValidator(
        new QIntValidator(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), edit));
    return edit;
}

std::optional<QString> mechanismRefusal(const QString& serverMessage)
{
    if (serverMessage.contains(u"PK_TMECHANISM"_s)) {
        // A message containing "ID" = -7 yields -7 for the text; one without the key's value gets
        // the general wording.
        static const QRegularExpression key(uR"("ID" = (-?\d+))"_s);
        const QRegularExpressionMatch m = key.match(serverMessage);
        return m.hasMatch() ? u"Механизм с ID %1 уже есть в каталоге: выберите другой ID"_s.arg(m.captured(1))
                            : u"Механизм с таким ID уже есть в каталоге: выберите другой ID"_s;
    }
    // contains() takes this text literally, asterisks and quotes included. As the column name is
    // part of it, a null in another column does not match.
    if (serverMessage.contains(uR"("CLASS", value "*** null ***")"_s))
        return u"Не выбран класс механизма: выберите его в столбце «Класс»"_s;
    if (serverMessage.contains(u"CK_TMECHANISM_CLASS"_s))
        return u"Класс механизма должен быть одним из: Прибор, Модуль, Узел, Деталь, Материал"_s;
    return std::nullopt;
}

void installNewMechanismRow(TMainDM& dm, MechanismList& list, const CatalogueEditor& editor)
{
    DBGrid* grid = list.MechanismDBG;
    grid->datasetModel()->setNewRowInput(idColumn, true);
    grid->datasetModel()->setNewRowInput(classColumn, true);
    // A view does not own the delegates set on it, so the grid is made their parent and deletes
    // them, as it does the key filter.
    grid->setItemDelegateForColumn(idColumn, new IdentifierDelegate(grid));
    grid->setItemDelegateForColumn(classColumn, new ClassWordDelegate(grid));
    grid->installEventFilter(new ClassListKey(grid));
    Field* id = dm.MechanismTID;
    // The handler keeps a reference to editor, which must therefore outlive it. The ID is asked
    // for anew at each record: with 41 as the largest, 42 is proposed.
    dm.MechanismT->setOnNewRecord([&editor, id](Dataset&) {
        if (editor.allowed())
            id->setAsInteger(editor.nextFreeId());
    });
    dm.MechanismT->setRefusalWords(&mechanismRefusal);
}

} // namespace tarvela
