// The C runtime's rand_s, which libstdc++'s random_device is linked against. Nothing calls it:
// random_device comes along with std::filesystem::path, whose object in libstdc++ brings the
// locale code (the linker keeps every function that has unwind data), and that brings it. mingw-w64's
// own stand-in imports LoadLibraryW to find the system's generator by bare name; this one imports it.
#include <windows.h>

#include <ntsecapi.h>

#include <cerrno>

namespace {

int __cdecl system_random(unsigned int* value)
{
    if (value == nullptr)
        return EINVAL;
    return RtlGenRandom(value, sizeof *value) != FALSE ? 0 : ENOMEM;
}

}

// What the import of rand_s resolves to, as the runtime's stand-in defines it.
extern "C" {
int(__cdecl* __imp_rand_s)(unsigned int*) = system_random;
}
