// The launcher images' terminate handler. The runtime's default one prints the uncaught
// exception's demangled type to standard error, which a GUI program does not have, and links the
// runtime's whole demangler (about 45 KB) into every package for it; defining it here keeps that
// out of both images.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
