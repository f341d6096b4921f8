/*
 * Rebuilds a download's CSV from its RAW file without a logger. It checks the path, reads the RAW
 * file, creates the --out folder when one is named, and hands the raw content and the dialogs to
 * DownloadRebuild. DownloadRebuild writes under a base name chosen from the path and the folder.
 * The exit code and the JSON or text report then follow from two things: whether anything was
 * written, and whether the RAW file was closed and free of a data problem.
 */
#include "cli/CliConvert.h"

#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/ExitCode.h"
#include "logger/download/DownloadRebuild.h"
#include "logger/download/RawDownloadFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <cstdio>

int CliConvert::run(const CliOptions &options, CliDialogs &dialogs)
{
    // parse accepts convert only with exactly one argument, so first() is always the RAW path.
    const QString path = options.arguments.first();
    if (!QFileInfo(path).isFile()) {
        std::fprintf(stderr, "datalogger-cli: convert: no such file %s\n", qPrintable(path));
        return ExitCode::Usage;
    }
    // A non-empty refusal means the file is not taken as a download's RAW file: nothing is rebuilt
    // and the run ends refused.
    const RawDownloadFile raw = RawDownloadFile::read(path);
    if (!raw.refusal.isEmpty()) {
        std::fprintf(stderr, "datalogger-cli: %s: %s\n", qPrintable(path), qPrintable(raw.refusal));
        if (options.json)
            CliOutput::printJson(QJsonObject{{"command", QStringLiteral("convert")},
                                             {"done", false},
                                             {"written", false},
                                             {"error", raw.refusal},
                                             {"exitCode", ExitCode::Refused}});
        return ExitCode::Refused;
    }
    // An empty --out skips the folder step; mkpath also succeeds when the folder already exists.
    if (!options.out.isEmpty() && !QDir().mkpath(options.out)) {
        std::fprintf(stderr, "datalogger-cli: cannot create the folder %s\n", qPrintable(options.out));
        return ExitCode::Usage;
    }
    DownloadRebuild rebuild(raw, dialogs);
    rebuild.setExtras(DownloadRebuild::extrasBeside(path));
    // freeBase picks the base name from the RAW path and the --out folder; the JSON's csv entry is
    // that base plus .CSV.
    const DownloadRebuild::Outcome outcome = rebuild.write(DownloadRebuild::freeBase(path, options.out));
    // A file that ends before "End of Downloaded Data" was cut short (a
    // download that died with the PC): what it holds is written, and said.
    const bool cutShort = !raw.closed || !raw.dataProblem.isEmpty();
    // When there is a data problem, its text tells how far the data was read; otherwise the
    // message says the file simply stopped before the end of the data.
    const QString reached = !raw.dataProblem.isEmpty() ? raw.dataProblem
                                                       : QStringLiteral("its end, before the end of the data");
    if (cutShort)
        std::fprintf(stderr, "datalogger-cli: %s is cut short: data read up to %s\n", qPrintable(path),
                     qPrintable(reached));
    // Nothing written outranks a cut-short file. For example, an unclosed file whose CSV was
    // written gives RawCutShort, and the same file with no CSV written gives Refused.
    const int code = !outcome.written ? ExitCode::Refused : cutShort ? ExitCode::RawCutShort : ExitCode::Done;
    if (options.json) {
        CliOutput::printJson(QJsonObject{{"command", QStringLiteral("convert")},
                                         {"done", code == ExitCode::Done},
                                         {"written", outcome.written},
                                         {"csv", outcome.written ? outcome.baseName + QStringLiteral(".CSV") : QString()},
                                         {"cutShort", cutShort},
                                         {"dataProblem", cutShort ? reached : QString()},
                                         {"exitCode", code}});
    } else if (outcome.written) {
        std::printf("%s\n", qPrintable(outcome.message));
    } else {
        std::fprintf(stderr, "datalogger-cli: %s\n", qPrintable(outcome.message));
    }
    return code;
}
