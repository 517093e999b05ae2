// Without a window system a dialog cannot be shown: DoModal reports failure at once.
#include "platform/Dialog.h"

CDialog::~CDialog() = default;

platform::WindowHandle CDialog::GetDlgItem(int) const { return nullptr; }

std::intptr_t CDialog::DoModal() { return kNotCreated; }
