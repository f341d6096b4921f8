// How the data viewer copes with the download of the largest logger, not an
// assertion: run
//   QT_QPA_PLATFORM=offscreen ./build/benchmarks/viewer_benchmark
// It writes the spreadsheet CSV of a 4 MiB logger full of eight channels
// (2,097,152 counts), then times reading it, opening the viewer on it and
// zooming in and out with the keyboard.
#include "benchmarks/FullLoggerCsv.h"
#include "console/ChartViewport.h"
#include "console/DataViewer.h"
#include "console/DownloadChartView.h"
#include "logger/download/DownloadTableReader.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <cstdio>

using FullLoggerCsv::Channels;
using FullLoggerCsv::Scans;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("00041002-20260105-000000 .CSV");
    QElapsedTimer timer;
    timer.start();
    FullLoggerCsv::write(path, "00041002", QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    std::printf("%d scans of %d channels written (%.1f MB) in %.0f ms\n", Scans, Channels,
                QFile(path).size() / 1e6, timer.nsecsElapsed() / 1e6);

    timer.restart();
    DownloadRead read = DownloadTableReader().read(path);
    const double readMs = timer.nsecsElapsed() / 1e6;
    std::printf("read: %.0f ms (%lld rows) %s\n", readMs, qlonglong(read.table.rowCount()), qPrintable(read.message));

    ScriptedDialogs dialogs;
    timer.restart();
    DataViewer viewer(dialogs, std::move(read), [] { return QString(); });
    viewer.resize(1200, 700);
    viewer.show();
    viewer.grab();
    const double openMs = timer.nsecsElapsed() / 1e6;
    std::printf("viewer built and painted: %.0f ms; read and open: %.0f ms\n", openMs, readMs + openMs);

    for (Qt::Key key : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Right}) {
        const int rounds = 10;
        timer.restart();
        for (int i = 0; i < rounds; ++i) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&viewer.chartView(), &press);
            viewer.chartView().grab();
        }
        std::printf("%-6s redraw and paint: %6.1f ms a step\n", key == Qt::Key_Plus ? "zoom" : key == Qt::Key_Minus ? "unzoom" : "pan",
                    timer.nsecsElapsed() / 1e6 / rounds);
    }
    return 0;
}
