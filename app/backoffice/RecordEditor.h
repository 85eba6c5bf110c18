#pragma once

#include <span>

#include <QDialog>
#include <QRect>
#include <QSize>

#include "data/recordset.h"
#include "data/schema.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class NameList;

// One edit box of an editor: the Text1 box with its label and the column it stands for.
// Places are twips. A label with a width stands right-aligned against its box; a label
// without one is sized to its text.
struct EditorBox
{
    int index;      // Text1_<index>
    const char *label;
    QRect labelPlace;
    QRect place;
    bool multiLine;
    const char *column;
};

// Everything that sets the substance editor apart from the compound editor.
struct EditorDef
{
    const char *name;
    const char *caption;
    QSize client;
    QRect frame, option1, option2; // the options' places are inside the frame
    const char *label6;
    QRect label6Place, combo2;
    QRect label1Place, combo1;
    QRect label17, command1, command2; // Command3 takes Command1's place
    QRect command4;                    // 删除, between them
    std::span<const EditorBox> boxes;

    // The table: its name and element columns and its queries.
    const TableSchema &(*table)();
    const char *nameColumn;
    const char *elementColumn;
    Recordset (*appendTarget)(const QSqlDatabase &);

    // Wording.
    const char *noElement;
    const char *askAdd;
    const char *askModify;
    const char *askDelete; // %1: the name
    const char *duplicate;
    const char *added;
    const char *modified;
    const char *deleted;
    const char *nothingToModify; // modify mode over an empty table
    const char *notFound;        // %1: a listed name that no row carries any more

    // Whether loading a picked record leaves the form marked as edited, so that
    // "修改(&C)" is enabled at once.
    bool pickMarksEdited;
};

// The two back-office editors: a record typed into boxes is added to its table (add
// mode), or a stored record is picked by name, changed and written back (modify mode).
// Module1::record_edited tells whether a box changed since the form was last reset.
class RecordEditor : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordEditor)
public:
    explicit RecordEditor(const EditorDef &def, QWidget *parent);
    ~RecordEditor() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    bool connected();
    const QSqlDatabase &db() const;
    void load();
    void listElements();

    void addMode();
    void modifyMode();
    void loadPicked();
    void showSelected();
    void boxChanged();
    void confirm(bool modify);
    bool add();
    bool modify();
    void deletePicked();
    QString write(Recordset &row);

    QString boxText(int box) const;
    void setBoxText(int box, const QString &text);
    void emptyBoxes();
    void clearForm();
    void selectElement(const QString &atomicNumber);
    void setButtonsEnabled(bool enabled);
    void setStatus(const QString &text);
    bool refuse(const QString &outcome, const QString &text);
    void tell(const QString &text);
    bool ask(const QString &text);

    const EditorDef &m_def;
    QString m_editorConnection; // kelvora.ini's editor_connection, or empty
    QSqlDatabase m_editorDb;    // open while the editor runs, where editor_connection is given
    QList<int> m_columns; // the position of each box's column
    int m_nameBox = 0;    // the box of the name column
    int m_elementColumn = 0;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    QLabel *m_label6 = nullptr;
    QComboBox *m_combo2 = nullptr;
    NameList *m_names = nullptr; // Combo2's entries
    QComboBox *m_combo1 = nullptr;
    QList<QWidget *> m_boxes; // in the order of m_def.boxes
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command3 = nullptr;
    QPushButton *m_command4 = nullptr;
    QLabel *m_status = nullptr;
    // The record picked in modify mode, as it was loaded: a modify writes it only where
    // no other program changed it since.
    Recordset m_loaded;
};
