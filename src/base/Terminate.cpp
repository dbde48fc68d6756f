// Linked into every program (cmake/TarvelProgram.cmake): replaces libstdc++'s
// verbose terminate handler, which names the escaping exception on stderr and
// for that drags the whole C++ demangler (and printf) into a program that has
// no console anyway. Ending the program is all that is left to do.
#include <cstdlib>

namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
