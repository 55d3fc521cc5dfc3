// An exception escaping a noexcept function, as a fault in a destructor or a callback would:
// the program must end through its one failure path, message and exit status 1.
#include <stdexcept>

namespace {

void escapes() noexcept
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
    throw std::runtime_error("escaped");
#pragma GCC diagnostic pop
}

}

int wmain()
{
    escapes();
    return 0;
}
