/*
 * Dialog for typing download notes. The OK button, or Enter in the notes box through NotesBoxKeys,
 * accepts it, and notes() returns what was typed as plain text.
 */
#include "console/frmDownloadNotes.h"

#include "console/NotesBoxKeys.h"
#include "ui_frmDownloadNotes.h"

frmDownloadNotes::frmDownloadNotes(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::frmDownloadNotes>())
{
    m_ui->setupUi(this);
    connect(m_ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // The notes are typed, then Enter is OK.
    NotesBoxKeys::attach(m_ui->txtDownloadNotes, [this] { m_ui->cmdOK->click(); });
}

frmDownloadNotes::~frmDownloadNotes() = default;

QString frmDownloadNotes::notes() const
{
    return m_ui->txtDownloadNotes->toPlainText();
}
