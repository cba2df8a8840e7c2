// Every test program prints into a world of its own: before anything runs,
// the print service's address is a socket in a folder that does not exist,
// with no client settings of the machine's (client.conf, lpoptions) and no
// PRINTER or LPDEST. So nothing a test does reaches the machine's printers,
// and "no print service" is what every test sees unless it starts one of
// its own (tests/support/PrivateCups.h).
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

struct PinnedPrintService {
    PinnedPrintService()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zq540-test-no-print-service-" +
                                std::to_string(::getpid());
        ::setenv("CUPS_SERVER", (dir + "/cups.sock").c_str(), 1);
        ::setenv("CUPS_SERVERROOT", dir.c_str(), 1);
        ::unsetenv("PRINTER");
        ::unsetenv("LPDEST");
    }
};

const PinnedPrintService pinned;

}  // namespace
