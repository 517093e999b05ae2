// Resource identifiers of the launcher: the progress popup, its bar, the icon and the declaration
// of what the image reads.
#pragma once

#define IDD_LAUNCHER_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_PROGRESS 1002
#define IDR_LAUNCHER_IDENTITY 200
