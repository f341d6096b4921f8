#pragma once

#include "platform/Printer.h"
#include "platform/qt/PrintedDocument.h"

#include <QFont>
#include <QPageSize>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

// Prints on the printer the operator picks in the system's print dialog, or
// into a PDF file, which the dialog offers (and picks first, in the data
// folder, when the PC has no printer). Text items go to character columns of
// the font's average character width; lines run down the page and on to the
// next. The document is laid out when it ends, so that its widest line fits
// the paper (PageFit).
class QtPrinter : public Printer
{
public:
    explicit QtPrinter(QWidget *parent = nullptr);
    ~QtPrinter() override;

    QString fontName() const override;
    double fontSize() const override;
    void setFontName(const QString &name) override;
    void setFontSize(double points) override;
    bool showPrintDialog(const QString &title) override;
    void printAt(int column, const QString &text) override;
    void newLine() override;
    void printImage(const QImage &image) override;
    void endDoc() override;

    // The window the print dialog stands over.
    void setParentWindow(QWidget *parent) { m_parent = parent; }
    // Prints into this PDF file on this paper from now on, without asking:
    // for unattended use.
    void printToFile(const QString &pdfPath, const QPageSize &paper = QPageSize(QPageSize::A4));
    // Where a PDF file is proposed: the folder the program keeps its files in.
    void setPdfFolder(std::function<QString()> folder) { m_pdfFolder = std::move(folder); }
    QString proposedPdfPath(const QString &title) const;

    // The family used for a name: itself when the system has it, else its
    // fixed-pitch font.
    static QString availableFamily(const QString &name);

private:
    QWidget *m_parent;
    std::function<QString()> m_pdfFolder;
    QString m_fileForUnattended;
    QPageSize m_paperForUnattended;
    std::unique_ptr<QPrinter> m_printer;
    QFont m_font;
    PrintedDocument m_document;
};
