#pragma once
// For the suite's command-line services (hub, peers): SIGTERM and SIGINT end the event loop, so the
// program stops through its normal exit path. SIGPIPE is ignored (a peer gone mid-write is an error
// of that write, not the end of the program).
class QCoreApplication;

bool PararConSenales(QCoreApplication& app);
