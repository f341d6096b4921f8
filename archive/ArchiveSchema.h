#pragma once

#include <QStringList>

// The archive's tables, as the statements that take an archive from one
// schema version to the next. Version 1 is the first; a later version adds
// its own statements and never changes those before it.
//
// Times are UTC milliseconds. A test is a logger and the start of its
// logging; its scans are keyed by their index in the test, so the same scan
// from any download of the test is one row. Readings keep the logger's
// count beside the engineering value; a reading a later download gives
// differently is kept aside in conflicts, never over the archived one.
namespace ArchiveSchema {

QStringList migration(int version, bool postgres);

} // namespace ArchiveSchema
