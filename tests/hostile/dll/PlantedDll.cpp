// A DLL planted beside a program: it only has to load to prove that the search reached it.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
