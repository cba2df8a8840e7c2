// The file size limit (`ulimit -f`) as a write error. By default the system
// ends a process with SIGXFSZ at its first write past the limit; with this
// the write fails instead ("File too large", EFBIG) and is reported and
// undone as a full disk is. Both programs call it first thing in main().
#pragma once

namespace zq {

// Catches SIGXFSZ with a handler that does nothing. The signal is caught
// rather than ignored so that a program started from here (an ignored
// signal stays ignored across exec) gets the usual default back.
// False when the handler could not be installed.
bool ReportFileSizeLimitAsError();

}  // namespace zq
