/*
 * Reads comma-separated text one line at a time from a QIODevice into a single reused buffer, and
 * takes lines apart into cells, integers, numbers and wall-clock times. next() hands out views
 * into that buffer. The first too-long or NUL-bearing line records a problem, and no line is given
 * after it. encodingProblem is meant for the file's first bytes, before any line is read.
 */
#include "logger/download/CsvLines.h"

#include <QDate>
#include <QIODevice>
#include <cstring>
#include <utility>

CsvLines::CsvLines(QIODevice &device)
    : m_device(device)
{
    // QIODevice::readLine reads at most size - 1 bytes and ends them with a '\0'. So up to
    // MaxLineBytes + 1 bytes arrive, enough for a full-length line with its "\n".
    m_buffer.resize(MaxLineBytes + 2);
}

bool CsvLines::atEnd() const
{
    return m_device.atEnd();
}

bool CsvLines::next(QByteArrayView &line)
{
    // Once a problem is set, every later call fails, so lineNumber() keeps naming the faulty line.
    if (!m_problem.isEmpty() || m_device.atEnd())
        return false;
    const qint64 got = m_device.readLine(m_buffer.data(), m_buffer.size());
    if (got < 0)
        return false;
    // Counted before the checks below, so a problem refers to this line's number.
    ++m_lineNumber;
    qint64 length = got;
    const bool ended = length > 0 && m_buffer[length - 1] == '\n';
    // A read that stops without "\n" at MaxLineBytes or more filled the buffer, so the line goes
    // on past the limit.
    if (!ended && length >= MaxLineBytes) {
        m_problem = QStringLiteral("the line is longer than any download writes");
        return false;
    }
    if (ended)
        --length;
    // Drops the "\r" of a "\r\n" ending. A last line ending in a lone "\r" loses it too.
    if (length > 0 && m_buffer[length - 1] == '\r')
        --length;
    // Only the line's own bytes are searched, so the '\0' that readLine puts after them is not
    // counted.
    if (memchr(m_buffer.constData(), '\0', size_t(length))) {
        m_problem = QStringLiteral("the line holds binary data");
        return false;
    }
    // The view points into m_buffer, which the next read overwrites.
    line = QByteArrayView(m_buffer.constData(), length);
    return true;
}

QString CsvLines::encodingProblem(const QByteArray &start)
{
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
        return QStringLiteral("it is in UTF-16; a download is plain UTF-8 text");
    // Zeros are counted by position: little-endian "ab" is 61 00 62 00, which gives two odd zeros
    // and no even ones.
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < start.size(); ++i)
        if (start[i] == '\0')
            ++(i % 2 ? oddZeros : evenZeros);
    // Text in UTF-16 without a byte order mark: every other byte is zero.
    if (qMin(evenZeros, oddZeros) == 0 && qMax(evenZeros, oddZeros) > start.size() / 4)
        return QStringLiteral("it is in UTF-16; a download is plain UTF-8 text");
    // Any zero left over, not in the one-parity pattern above, marks binary content.
    if (evenZeros + oddZeros > 0)
        return QStringLiteral("it holds binary data, not text");
    return QString();
}

// "a,,b" gives "a", "" and "b". An empty line gives one empty cell.
void CsvLines::split(QByteArrayView line, QList<QByteArrayView> *cells)
{
    cells->clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == ',') {
            cells->append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    cells->append(line.sliced(start));
}

bool CsvLines::splitQuoted(QByteArrayView line, QList<QByteArray> *cells)
{
    cells->clear();
    QByteArray cell;
    bool quoted = false;
    bool opened = false; // the cell began with a quote
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"')
                cell += c;
            else if (i + 1 < line.size() && line[i + 1] == '"')
                cell += line[++i];
            else
                quoted = false;
        } else if (c == '"' && cell.isEmpty() && !opened) {
            quoted = true;
            opened = true;
        } else if (c == ',') {
            opened = false;
            cells->append(std::exchange(cell, QByteArray()));
        } else {
            cell += c;
        }
    }
    cells->append(cell);
    // Example: "a""b",c gives a"b and c; "ab,c gives one cell and returns false.
    return !quoted;
}

bool CsvLines::toInt(QByteArrayView text, qint64 *value)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative)
        ++i;
    // At most 15 digits, so v cannot overflow qint64. A lone "-" or empty text fails.
    if (i >= text.size() || text.size() - i > 15)
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = negative ? -v : v;
    return true;
}

bool CsvLines::toDouble(QByteArrayView text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok)
        *value = v;
    return ok;
}

namespace {
// Every digit is used even after a bad one. The result only counts when *ok is still true.
int digits(const char *p, int n, bool *ok)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            *ok = false;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}
} // namespace

bool CsvLines::toWallClock(QByteArrayView text, qint64 *wallMs, int *offsetSeconds, bool *hasOffset)
{
    const char *p = text.constData();
    const qsizetype n = text.size();
    // The length check comes first, so every fixed position read here lies inside the text.
    if (n < 19 || p[4] != '-' || p[7] != '-' || (p[10] != ' ' && p[10] != 'T') || p[13] != ':'
        || p[16] != ':')
        return false;
    bool ok = true;
    const QDate date(digits(p, 4, &ok), digits(p + 5, 2, &ok), digits(p + 8, 2, &ok));
    const int h = digits(p + 11, 2, &ok), m = digits(p + 14, 2, &ok), s = digits(p + 17, 2, &ok);
    if (!ok || !date.isValid() || h > 23 || m > 59 || s > 59)
        return false;
    *hasOffset = false;
    *offsetSeconds = 0;
    if (n == 20 && p[19] == 'Z') {
        *hasOffset = true;
    } else if (n == 25 && (p[19] == '+' || p[19] == '-') && p[22] == ':') {
        const int minutes = digits(p + 20, 2, &ok) * 60 + digits(p + 23, 2, &ok);
        // An offset beyond 18 hours is refused. "+05:30" is 330 minutes, giving 19800 seconds;
        // "-02:00" gives -7200.
        if (!ok || minutes > 18 * 60)
            return false;
        *offsetSeconds = (p[19] == '-' ? -60 : 60) * minutes;
        *hasOffset = true;
    } else if (n != 19) {
        return false;
    }
    *wallMs = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400000LL
        + ((h * 60 + m) * 60 + s) * 1000LL;
    return true;
}

QString CsvLines::writtenText(QByteArrayView cell)
{
    QString text = CsvLines::text(cell);
    // Only the apostrophe before =, +, - or @ is removed. A lone "'" or "'x" stays as it is.
    if (text.size() > 1 && text[0] == u'\'' && QStringLiteral("=+-@").contains(text[1]))
        text.remove(0, 1);
    return text;
}
