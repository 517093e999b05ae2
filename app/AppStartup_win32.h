// What both launcher images do first: the DLL search restricted, and the application's name.
#pragma once

#include <string>

// Load system DLLs from the system folder only, never from the package's own folder (a
// downloads folder may hold planted DLLs).
void RestrictDllSearch();

// The application's name: the launcher's file name without its extension.
std::string NameOfModule();
