/*
 * Opens a saved download in a viewer window. run asks for a file, open reads it while the busy
 * state is shown, and show either refuses it in a critical message box or makes a new DataViewer.
 */
#include "console/OpenDownloadCommand.h"

#include "console/DataViewer.h"
#include "platform/Dialogs.h"

#include <QWidget>

OpenDownloadCommand::OpenDownloadCommand(QWidget &window, Dialogs &dialogs, std::function<QString()> dataFolder)
    : QObject(&window)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_dataFolder(std::move(dataFolder))
{
}

void OpenDownloadCommand::run()
{
    // The data folder is asked for on each run, so the dialog starts in the folder as it is set at
    // that moment.
    const QString path = m_dialogs.getOpenFileName(QStringLiteral("Open Download"), m_dataFolder(),
                                                   m_reader.fileFilter());
    // An empty path means the dialog was cancelled, and nothing is read.
    if (!path.isEmpty())
        open(path);
}

DataViewer *OpenDownloadCommand::open(const QString &path)
{
    m_dialogs.setBusy(true);
    DownloadRead read = m_reader.read(path);
    m_dialogs.setBusy(false);
    return show(std::move(read), QStringLiteral("Open Download"));
}

DataViewer *OpenDownloadCommand::show(DownloadRead read, const QString &title)
{
    if (read.refused) {
        m_dialogs.Message_Box(read.message, int(Dialogs::OkOnly) | int(Dialogs::Critical), title);
        return nullptr;
    }
    // The viewer is parented to the main window and shown without blocking, so several can be open
    // at once; it gets the folder function as well.
    auto *viewer = new DataViewer(m_dialogs, std::move(read), m_dataFolder, &m_window);
    viewer->show();
    return viewer;
}
