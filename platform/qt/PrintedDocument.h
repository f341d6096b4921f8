#pragma once

#include <QImage>
#include <QString>
#include <vector>

// What a report printed, line by line, kept until the document ends: only
// then is its widest line known, and with it the orientation and font size
// that fit it on the paper.
//
// Text at a column left of where the open line's text already ends goes to
// that column of the next line, so items never overprint.
class PrintedDocument
{
public:
    struct Item
    {
        int column = 1;
        QString text;
    };
    // A line of text items, or an image on a page of its own.
    struct Line
    {
        std::vector<Item> items;
        QImage image;
        bool isImage() const { return !image.isNull(); }
    };

    void printAt(int column, const QString &text);
    void newLine();
    void addImage(const QImage &image);
    void clear();

    bool isEmpty() const;
    // The lines printed, the open one included.
    std::vector<Line> lines() const;

private:
    std::vector<Line> m_lines;
    Line m_open;
    bool m_lineOpen = false;
    int m_column = 1;
};
