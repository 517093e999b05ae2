// Without a window system a dialog cannot be shown: DoModal reports failure at once.
#include "platform/Dialog.h"

CDialog::CDialog(int templateId_, platform::WindowHandle parent_)
    : templateId(templateId_), parent(parent_) {}

CDialog::~CDialog() = default;

platform::WindowHandle CDialog::GetDlgItem(int) const { return nullptr; }

std::intptr_t CDialog::OnMessage(unsigned, std::uintptr_t, std::intptr_t, bool& handled) {
    handled = false;
    return 0;
}

void CDialog::EndDialog(std::intptr_t result) {
    ended = true;
    endCode = result;
}

std::intptr_t CDialog::DoModal() { return -1; }
