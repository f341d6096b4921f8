/*
 * A notes dialog whose caller reads the notes, the print-or-save choice and whether the dialog was
 * cancelled. prepare sets the caption and clears the cancel flag, so it goes before each showing.
 */
#include "calibration/frmCalDataNotes.h"

#include "console/NotesBoxKeys.h"
#include "ui_frmCalDataNotes.h"

frmCalDataNotes::frmCalDataNotes(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmCalDataNotes>())
{
    m_ui->setupUi(this);
    NotesBoxKeys::attach(m_ui->txtCalDataNotes);
    connect(m_ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        reject();
    });
    // Closing the dialog by its frame is a Cancel too.
    connect(this, &QDialog::rejected, this, [this] { m_cancelled = true; });
}

frmCalDataNotes::~frmCalDataNotes() = default;

void frmCalDataNotes::prepare(const QString &caption)
{
    setWindowTitle(caption);
    m_cancelled = false;
}

frmCalDataNotes::Where frmCalDataNotes::whereToPrint() const
{
    if (m_ui->optWhereToPrint0->isChecked())
        return PrintNow;
    if (m_ui->optWhereToPrint2->isChecked())
        return PrintAndSave;
    // With neither option 0 nor option 2 checked, the choice is to save to a file.
    return SaveToFile;
}

QString frmCalDataNotes::notes() const
{
    return m_ui->txtCalDataNotes->toPlainText();
}
