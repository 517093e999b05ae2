// Resource identifiers of the launcher: the progress popup, its bar and the icon.
#pragma once

#define IDD_LAUNCHER_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_PROGRESS 1002
