/*
 * Collects printed text into lines. printAt adds items to the open line, newLine closes it, and
 * addImage closes any open text and adds an image line. lines() returns the closed lines plus the
 * open one.
 */
#include "platform/qt/PrintedDocument.h"

#include <QtGlobal>

void PrintedDocument::printAt(int column, const QString &text)
{
    column = qMax(column, 1);
    if (column < m_column)
        newLine();
    m_open.items.push_back(Item{column, text});
    m_lineOpen = true;
    // For example, "ABC" at column 5 leaves the next free column at 8, so printing at column 6
    // starts a new line.
    m_column = column + int(text.size());
}

void PrintedDocument::newLine()
{
    m_lines.push_back(std::move(m_open));
    m_open = Line();
    m_lineOpen = false;
    m_column = 1;
}

void PrintedDocument::addImage(const QImage &image)
{
    if (m_lineOpen)
        newLine();
    Line line;
    line.image = image;
    m_lines.push_back(std::move(line));
}

void PrintedDocument::clear()
{
    m_lines.clear();
    m_open = Line();
    m_lineOpen = false;
    m_column = 1;
}

bool PrintedDocument::isEmpty() const
{
    return m_lines.empty() && !m_lineOpen;
}

std::vector<PrintedDocument::Line> PrintedDocument::lines() const
{
    std::vector<Line> all = m_lines;
    if (m_lineOpen)
        all.push_back(m_open);
    return all;
}
